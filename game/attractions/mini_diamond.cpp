// The small diamonds' flight and their shimmer.
#include "game/attractions/mini_diamond.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "game/frame/anim_routines.h"
#include "game/player/player.h"
#include "game/settings/audio_manager.h"
#include "game/settings/settings_manager.h"

namespace game {

namespace {

// Flies a small diamond to the camera in two timed moves, then holds it there, and manages the
// shimmer sounds shared by all instances. AttackPlayer starts Flight, which awaits one move before
// starting the next, so only one of them writes the position at a time. The shimmer list is
// static: AddShimmerSound appends to it and FadeOutShimmerSources works through it.
constexpr size_t SHIMMER_CAPACITY = 8;

// The player's camera, or the last place it was seen when there is none.
engine::Vector3 CameraPosition(engine::Vector3 fallback) {
    Player* player = Player::instance.Get();
    if (player && player->mainCameraTransform) return player->mainCameraTransform->position();
    return fallback;
}

}  // namespace

void MiniDiamond::AttackPlayer(engine::Vector3 endOffset) {
    // Flight uses mainT without a check, so it has to be filled before the routine starts.
    if (!mainT) mainT = engine::Ref<engine::Transform>(transform());
    (void)StartRoutine(Flight(endOffset));
}

engine::Routine MiniDiamond::Flight(engine::Vector3 endOffset) {
    engine::Transform* t = mainT.Get();
    const engine::Vector3 start = t->position();
    engine::Vector3 camera = CameraPosition(start);
    engine::Ref<engine::Transform> self(t);
    engine::RoutineHandle flyIn =
        AnimRoutines::CreateWorldAnimRoutine(*this, MOVE_TIME, [self, start, endOffset](float p) {
            if (!self) return;
            // The target is read again at each step, so a moving player is still reached at p = 1.
            // With start (0,0,0), camera (10,0,0) and offset (0,2,0), p = 0.5 gives (5,1,0).
            const engine::Vector3 target = CameraPosition(start) + endOffset;
            self->SetPosition(start + (target - start) * std::clamp(p, 0.0f, 1.0f));
        });
    co_await flyIn;
    engine::RoutineHandle closeIn =
        AnimRoutines::CreateWorldAnimRoutine(*this, CLOSE_IN_TIME, [self, endOffset](float p) {
            if (!self) return;
            // k begins at 1, where the first move ended, so there is no jump; p = 0.5 gives 1 -
            // 0.7 * 0.5 = 0.65.
            const float k = 1.0f - (1.0f - END_SCALE) * std::clamp(p, 0.0f, 1.0f);
            // With no camera the fallback cancels the offset added after it, and the diamond keeps
            // its place.
            self->SetPosition(CameraPosition(self->position() - endOffset * k) + endOffset * k);
        });
    co_await closeIn;
    for (;;) {
        // The previous value is the fallback, so a camera lost during this loop leaves the diamond
        // where it was.
        camera = CameraPosition(camera);
        t->SetPosition(camera + endOffset * END_SCALE);
        co_await engine::NextFrame{};
    }
}

void MiniDiamond::AddShimmerSound(const std::shared_ptr<engine::AudioClip>& shimmerClip) {
    auto* source = gameObject()->AddComponent<engine::AudioSource>();
    source->clip = shimmerClip;
    source->playOnAwake = false;
    source->loop = true;
    source->spatialBlend = 1.0f;
    source->maxDistance = SHIMMER_MAX_DISTANCE;
    source->volume = SettingsManager::SFXVolume() * SHIMMER_VOLUME;
    source->Play();
    DropGoneSources();
    if (shimmerSources.capacity() < SHIMMER_CAPACITY) shimmerSources.reserve(SHIMMER_CAPACITY);
    shimmerSources.emplace_back(source);
}

void MiniDiamond::DropGoneSources() {
    std::erase_if(shimmerSources, [](const engine::Ref<engine::AudioSource>& s) { return !s; });
}

std::vector<engine::AudioSource*> MiniDiamond::ShimmerSources() {
    std::vector<engine::AudioSource*> out;
    for (const auto& s : shimmerSources)
        if (engine::AudioSource* source = s.Get()) out.push_back(source);
    return out;
}

void MiniDiamond::FadeOutShimmerSources(float fadeTime) {
    DropGoneSources();
    if (shimmerSources.empty()) return;
    AudioManager* host = AudioManager::Instance();
    if (!host) return;
    // Gone entries were dropped above, so front() is a live source. Its volume is the starting
    // level for the whole list.
    const float startVolume = shimmerSources.front()->volume;
    AnimRoutines::CreateUIAnimRoutine(
        *host, fadeTime,
        [startVolume](float p) {
            // The list is read afresh at each step: sounds destroyed during the fade are skipped,
            // and ones added meanwhile join it.
            for (engine::AudioSource* s : ShimmerSources())
                s->volume = startVolume * (1.0f - std::clamp(p, 0.0f, 1.0f));
        },
        [] {
            for (engine::AudioSource* s : ShimmerSources()) s->Stop();
        });
}

}  // namespace game
