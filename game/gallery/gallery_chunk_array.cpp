// The gallery's cell grid.
#include "game/gallery/gallery_chunk_array.h"

#include <string>

#include "engine/core/log.h"

namespace game {

// Guards a flat array of rooms: both methods test Contains before computing a slot, because
// without it cell (0, 250) would share slot 125500 with cell (1, -250).
GalleryChunk* GalleryChunkArray::Get(ChunkIndex index) const {
    if (!Contains(index)) return nullptr;
    return chunks[Slot(index)].Get();
}

bool GalleryChunkArray::Set(ChunkIndex index, GalleryChunk* chunk) {
    if (!Contains(index)) {
        engine::Log::Warning("GalleryChunkArray: cell (" + std::to_string(index.x) + ", " + std::to_string(index.y) +
                             ") is outside the gallery's grid");
        return false;
    }
    chunks[Slot(index)] = engine::Ref<GalleryChunk>(chunk);
    return true;
}

}  // namespace game
