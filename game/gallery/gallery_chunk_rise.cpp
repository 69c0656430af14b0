// Raising a room out of the floor: shared by the endless gallery and the corridors.
#include "engine/core/game_object.h"
#include "game/frame/anim_routines.h"
#include "game/frame/easing.h"
#include "game/gallery/gallery_chunk.h"
#include "game/settings/settings_manager.h"

namespace game {

namespace {

// Moves a room vertically into place with an eased animation and plays its sound a few frames in.
// The static MoveToPosition does this for any transform and starts both routines on the host it is
// given; the member form supplies the room's own root, sound source and component.
engine::Routine PlayRiseSound(engine::Ref<engine::AudioSource> source) {
    for (int i = 0; i < GalleryChunk::SOUND_DELAY_FRAMES; ++i) co_await engine::NextFrame{};
    // Looked up again after the wait, since the source may have been destroyed during those
    // frames.
    if (engine::AudioSource* s = source.Get()) {
        s->volume = SettingsManager::SFXVolume();
        s->Play();
    }
}

}  // namespace

void GalleryChunk::MoveToPosition(engine::Vector3 endPos, engine::AudioSource* audioSource, engine::Transform& t,
                                  engine::Component& routineHost, float startYOffset) {
    if (audioSource) routineHost.StartRoutine(PlayRiseSound(engine::Ref<engine::AudioSource>(audioSource)));
    const engine::Vector3 start{endPos.x, endPos.y + startYOffset, endPos.z};
    t.SetPosition(start);
    engine::Ref<engine::Transform> target(&t);
    // Only y is eased, while x and z keep their final values throughout. The Ref lets a room
    // destroyed on its way up be skipped.
    AnimRoutines::CreateWorldAnimRoutine(routineHost, RISE_TIME, [target, start, endPos](float p) {
        if (engine::Transform* tr = target.Get())
            tr->SetPosition({start.x, Easing::easeOutCubic(start.y, endPos.y, p), start.z});
    });
}

void GalleryChunk::MoveToPosition(engine::Vector3 endPos, float startYOffset) {
    engine::Transform* root = t ? t.Get() : transform();
    MoveToPosition(endPos, spawnAudioSource.Get(), *root, *this, startYOffset);
}

}  // namespace game
