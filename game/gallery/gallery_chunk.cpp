// A room's start-up: its paintings come from the art feed once the feed has a page, and
// its hazard spawn points go to whoever spawns hazards.
#include "game/gallery/gallery_chunk.h"

#include "game/gallery/art_manager.h"

namespace game {

void GalleryChunk::Start() {
    StartRoutine(LoadPaintings());
    if (ghostSpawner) ghostSpawner(*this, ghostSpawnLocations);
    if (guardSpawner) guardSpawner(*this, guardSpawnLocations);
}

engine::Routine GalleryChunk::LoadPaintings() {
    co_await engine::NextFrame{};
    ArtManager* feed = nullptr;
    for (;;) {
        feed = ArtManager::Instance();
        if (!feed) co_return;  // the game is shutting down
        if (feed->Initialized() || feed->FirstPageFailed()) break;
        co_await engine::NextFrame{};
    }
    feed->AddPaintingsForChunk(paintingSpawnLocations);
}

}  // namespace game
