// A corridor room of paintings.
#include "game/gallery/my_paintings_chunk.h"

#include "game/gallery/gallery_chunk.h"
#include "game/gallery/linear_spawner.h"

namespace game {

MyPaintingsChunk* MyPaintingsChunk::Attach(engine::GameObject& root, std::vector<engine::Ref<engine::Transform>> mounts,
                                           engine::AudioSource* audio) {
    auto* chunk = root.AddComponent<MyPaintingsChunk>();
    // These three references are also passed through RemapRefs for cloning; one added here has to
    // be added there too.
    chunk->t = engine::Ref<engine::Transform>(root.transform());
    chunk->canvasSpawnLocations = std::move(mounts);
    chunk->spawnAudioSource = engine::Ref<engine::AudioSource>(audio);
    return chunk;
}

void MyPaintingsChunk::MoveToPosition(engine::Vector3 endPos) {
    // Without a `t`, as on a room not set up by Attach, the component's own transform is the one
    // moved.
    engine::Transform* root = t ? t.Get() : transform();
    // The audio source may be null, since Attach defaults to none.
    GalleryChunk::MoveToPosition(endPos, spawnAudioSource.Get(), *root, *this, LinearSpawner::ROOM_RISE_OFFSET);
}

}  // namespace game
