// Placeholder bodies so the tree links while the rooms are written.
#include "game/gallery/gallery_chunk.h"

namespace game {

void GalleryChunk::Start() {}
engine::Routine GalleryChunk::LoadPaintings() { co_return; }

}  // namespace game
