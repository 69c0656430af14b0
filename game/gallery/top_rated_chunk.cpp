// A top-rated room.
#include "game/gallery/top_rated_chunk.h"

namespace game {

// Adds the room component to an existing object, pointing it at that object's own transform and
// keeping the mounts' order.
TopRatedChunk* TopRatedChunk::Attach(engine::GameObject& root, std::vector<engine::Ref<engine::Transform>> mounts) {
    auto* chunk = root.AddComponent<TopRatedChunk>();
    chunk->t = engine::Ref<engine::Transform>(root.transform());
    chunk->paintingSpawnLocations = std::move(mounts);
    return chunk;
}

}  // namespace game
