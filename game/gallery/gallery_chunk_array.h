// GalleryChunkArray: the rooms of the endless gallery by cell, in a fixed 500 x 500 grid
// so that finding the room of a cell costs one index. Cells from -250 to 249 on each axis
// fit; every other cell reads as empty and cannot be stored, so no lookup ever leaves the
// array whatever cell it is asked for.
// Main thread only. Depends on GalleryChunk (for the cell type) and the engine's Ref.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "game/gallery/gallery_chunk.h"

namespace game {

class GalleryChunkArray {
public:
    static constexpr int32_t DIMENSION = 500;
    static constexpr int32_t HALF_DIMENSION = DIMENSION / 2;

    GalleryChunkArray() : chunks(static_cast<size_t>(DIMENSION) * DIMENSION) {}

    // True when `index` has a slot: both coordinates in [-HALF_DIMENSION, HALF_DIMENSION).
    static bool Contains(ChunkIndex index) {
        return index.x >= -HALF_DIMENSION && index.x < HALF_DIMENSION && index.y >= -HALF_DIMENSION &&
               index.y < HALF_DIMENSION;
    }

    // The room of the cell, or nullptr (also for a cell outside the grid).
    GalleryChunk* Get(ChunkIndex index) const;
    // Stores the room of the cell; a cell outside the grid is refused (returns false).
    bool Set(ChunkIndex index, GalleryChunk* chunk);

private:
    static size_t Slot(ChunkIndex index) {
        return static_cast<size_t>(index.x + HALF_DIMENSION) * DIMENSION +
               static_cast<size_t>(index.y + HALF_DIMENSION);
    }
    std::vector<engine::Ref<GalleryChunk>> chunks;
};

}  // namespace game
