// TopRatedSpawner: the line of small rooms of the top-rated scene, ROOM_SPACING apart
// along positive world x. Once the art feed holds top-rated paintings it keeps up to
// ROOMS_AHEAD rooms from the player's own onwards, building at most one every
// ROOM_INTERVAL seconds, and has the feed hang each new room with ranked paintings.
// Rooms stand in place (they do not rise). Main thread only. Depends on the art feed
// (through SpecialGalleryFeed) and the engine.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/transform.h"
#include "game/gallery/room_array.h"
#include "game/gallery/top_rated_chunk.h"

namespace game {

class TopRatedSpawner : public engine::Clonable<TopRatedSpawner> {
public:
    static constexpr float CHUNK_SIZE = 10.0f;
    static constexpr float ROOM_INTERVAL = 0.15f;  // seconds between two rooms
    static constexpr int32_t ROOMS_AHEAD = 9;      // the player's room and eight beyond

    // ---- set when the scene is built ----
    engine::Ref<TopRatedChunk> topRatedChunkTemplate;
    engine::Ref<engine::Transform> player;

    // ---- run time ----
    engine::ResetOnCopy<RoomArray<TopRatedChunk>> topRatedChunks;
    float lastChunkInstantiateTime = 0.0f;

    // The room of a player standing at `t`; in front of the first room counts as room 0.
    static int32_t GetPosIndex(const engine::Transform& t);
    static engine::Vector3 IndexToPosition(int32_t chunkIndex);

    void EnsureChunks(int32_t chunkStartIndex);

    void Start() override;
    void Update() override;

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(topRatedChunkTemplate);
        remap(player);
    }
};

}  // namespace game
