// The hall of fame of the selected theme.
#include "game/gallery/hall_of_fame_manager.h"

#include "game/gallery/special_gallery_feed.h"

namespace game {

void HallOfFameManager::Start() { SpecialGalleryFeed::AddPaintingsForHallOfFame(spawnLocations, std::nullopt); }

}  // namespace game
