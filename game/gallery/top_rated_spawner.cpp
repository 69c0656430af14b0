// The rooms of the top-rated scene.
#include "game/gallery/top_rated_spawner.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/gallery/linear_spawner.h"
#include "game/gallery/special_gallery_feed.h"

namespace game {

// Turns the player's x position into a room index and fills the first empty slot from there
// onwards. Start requests paintings if the feed has none, and Update does nothing until some have
// arrived.
int32_t TopRatedSpawner::GetPosIndex(const engine::Transform& t) {
    return std::max(0, LinearSpawner::RoomIndexFromOffset(t.position().x, CHUNK_SIZE));
}

engine::Vector3 TopRatedSpawner::IndexToPosition(int32_t chunkIndex) {
    return {CHUNK_SIZE * static_cast<float>(chunkIndex), 0, 0};
}

void TopRatedSpawner::Start() {
    if (!SpecialGalleryFeed::HasTopRatedFiles()) SpecialGalleryFeed::LoadMoreTopRatedFiles();
}

void TopRatedSpawner::Update() {
    if (!SpecialGalleryFeed::HasTopRatedFiles()) return;
    const engine::Transform* body = player.Get();
    if (!body) return;
    EnsureChunks(GetPosIndex(*body));
}

void TopRatedSpawner::EnsureChunks(int32_t chunkStartIndex) {
    const float now = engine::Time::time();
    // The time is stamped only after a room is built, so a failed attempt is retried on the next
    // call without waiting.
    if (!(now - lastChunkInstantiateTime > ROOM_INTERVAL)) return;
    TopRatedChunk* roomTemplate = topRatedChunkTemplate.Get();
    if (!roomTemplate) return;
    for (int32_t i = chunkStartIndex; i < chunkStartIndex + ROOMS_AHEAD; ++i) {
        if (!RoomArray<TopRatedChunk>::InRange(i)) return;
        // Starting from index 5 with rooms 5 and 6 standing, the loop skips both and builds room 7
        // at x = 70.
        if (!topRatedChunks.IsEmpty(i)) continue;
        const engine::Transform* templateRoot = roomTemplate->t ? roomTemplate->t.Get() : roomTemplate->transform();
        TopRatedChunk* room = engine::Object::Instantiate(*roomTemplate, IndexToPosition(i), templateRoot->rotation());
        if (!room) return;
        room->gameObject()->SetActive(true);
        // Filling the slot is what stops later calls from building this room again.
        topRatedChunks.Set(i, room);
        SpecialGalleryFeed::AddTopRatedPaintingsForChunk(room->paintingSpawnLocations);
        lastChunkInstantiateTime = now;
        return;
    }
}

}  // namespace game
