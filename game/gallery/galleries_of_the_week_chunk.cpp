// A corridor room of past-theme portals.
#include "game/gallery/galleries_of_the_week_chunk.h"

#include "game/gallery/gallery_chunk.h"
#include "game/gallery/linear_spawner.h"

namespace game {

// Turns a room object built elsewhere into a corridor room by adding this component and keeping
// its root, its mounting points in the given order and its sound source, which may be null. The
// rise is left to GalleryChunk's static MoveToPosition, with this component hosting the routines.
GalleriesOfTheWeekChunk* GalleriesOfTheWeekChunk::Attach(engine::GameObject& root,
                                                         std::vector<engine::Ref<engine::Transform>> mounts,
                                                         engine::AudioSource* audio) {
    auto* chunk = root.AddComponent<GalleriesOfTheWeekChunk>();
    chunk->t = engine::Ref<engine::Transform>(root.transform());
    chunk->portalSpawnLocations = std::move(mounts);
    chunk->spawnAudioSource = engine::Ref<engine::AudioSource>(audio);
    return chunk;
}

void GalleriesOfTheWeekChunk::MoveToPosition(engine::Vector3 endPos) {
    // When t does not resolve, the component's own transform is moved instead.
    engine::Transform* root = t ? t.Get() : transform();
    GalleryChunk::MoveToPosition(endPos, spawnAudioSource.Get(), *root, *this, LinearSpawner::ROOM_RISE_OFFSET);
}

}  // namespace game
