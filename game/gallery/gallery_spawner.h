// GallerySpawner: grows the endless gallery around the player. Each frame it works out
// the player's cell, makes sure the four neighbouring cells hold a room (at most one new
// room per CHUNK_INSTANTIATE_INTERVAL), picks each new room's design and turn, and raises
// it out of the floor. The gallery grows towards negative x and both ways along z, never
// past the grid's last cells; in the special room the background music stops.
// Main thread only. Depends on GalleryChunk, GalleryChunkArray, the background music and
// the engine; the room designs are templates handed in by the scene.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "game/gallery/gallery_chunk.h"
#include "game/gallery/gallery_chunk_array.h"

namespace game {

class GallerySpawner : public engine::Clonable<GallerySpawner> {
public:
    static constexpr float CHUNK_SIZE = 22.0f;
    static constexpr ChunkIndex CHICKEN_MAN_INDEX{-10, 0};
    static constexpr ChunkIndex PARKOUR_INDEX{-5, 0};
    static constexpr std::array<ChunkIndex, 1> OFF_LIMITS_INDICES{ChunkIndex{0, 0}};
    static constexpr float THREE_DOOR_ROTATION_DEGREES = 90.0f;  // about the vertical axis
    static constexpr float CHUNK_INSTANTIATE_INTERVAL = 0.12f;   // game seconds between two new rooms
    static constexpr float PARKOUR_START_Y_OFFSET = -48.0f;
    static constexpr float CHUNK_START_Y_OFFSET = -11.0f;
    static constexpr size_t CHUNK_LIST_CAPACITY = 128;

    // Editor-set: the ordinary designs, the edge column's design, the two special rooms
    // (inactive template objects) and the player's transform.
    std::vector<engine::Ref<GalleryChunk>> galleryChunkTemplates;
    engine::Ref<GalleryChunk> threeDoorChunkTemplate;
    engine::Ref<GalleryChunk> specialChunk;
    engine::Ref<GalleryChunk> parkourChunk;
    engine::Ref<engine::Transform> player;

    // Every room built, in build order.
    const std::vector<engine::Ref<GalleryChunk>>& ChunkList() const { return runtime.chunkList; }
    const GalleryChunkArray& galleryChunkArray() const { return *runtime.galleryChunkArray; }
    float lastChunkInstantiateTime() const { return runtime.lastChunkInstantiateTime; }

    // The player's cell: world x and z over CHUNK_SIZE, rounded half to even. Positions
    // too far for a cell index (or not finite) give a cell far outside the grid, never an
    // overflow.
    ChunkIndex PlayerPosIndex() const;
    static ChunkIndex PositionToIndex(engine::Vector3 position);

    // Builds the cell's room unless one was built less than the interval ago, the cell is
    // not to be built, or it has a room already.
    void EnsureChunk(ChunkIndex chunkIndex);
    // x <= 0, not an off-limits cell, and inside the grid.
    static bool ShouldAddChunk(ChunkIndex chunkIndex);
    // The template for the cell: the special rooms on their cells, the three-door room on
    // x = 0, otherwise a random ordinary design (nullptr when there are none).
    GalleryChunk* GetChunkTemplate(ChunkIndex chunkIndex) const;
    // Identity on the special cells, THREE_DOOR_ROTATION on x = 0, otherwise a random
    // quarter turn about the vertical axis.
    static engine::Quaternion GetLocalRotation(ChunkIndex chunkIndex);
    static engine::Quaternion ThreeDoorRotation() {
        return engine::Quaternion::AngleAxis(THREE_DOOR_ROTATION_DEGREES, engine::Vector3::Up());
    }
    static engine::Vector3 IndexToPosition(ChunkIndex chunkIndex) {
        return {CHUNK_SIZE * static_cast<float>(chunkIndex.x), 0, CHUNK_SIZE * static_cast<float>(chunkIndex.y)};
    }
    static bool IndexOnEdge(ChunkIndex chunkIndex) { return chunkIndex.x == 0; }
    static bool IsOffLimits(ChunkIndex chunkIndex);
    // A random neighbour of the cell that holds a room, or nullptr.
    GalleryChunk* GetAdjacentChunk(ChunkIndex chunkIndex);
    // The four neighbours, in the order the spawner visits them: (x, y + 1), (x, y - 1),
    // (x + 1, y), (x - 1, y).
    static void SetOtherIndices(ChunkIndex centerIndex);
    static const std::array<ChunkIndex, 4>& OtherIndices() { return otherIndices; }

    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        for (auto& c : galleryChunkTemplates) remap(c);
        remap(threeDoorChunkTemplate);
        remap(specialChunk);
        remap(parkourChunk);
        remap(player);
    }

private:
    inline static std::array<ChunkIndex, 4> otherIndices{};

    // The rooms a spawner built are its own: a copy starts with an empty gallery.
    struct Runtime {
        std::unique_ptr<GalleryChunkArray> galleryChunkArray = std::make_unique<GalleryChunkArray>();
        std::vector<engine::Ref<GalleryChunk>> chunkList;
        float lastChunkInstantiateTime = 0;
        Runtime() { chunkList.reserve(CHUNK_LIST_CAPACITY); }
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
