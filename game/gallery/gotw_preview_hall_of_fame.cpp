// The preview of this week's hall of fame.
#include "game/gallery/gotw_preview_hall_of_fame.h"

#include "game/gallery/special_gallery_feed.h"

namespace game {

void GotWPreviewHallOfFame::Start() { (void)StartRoutine(FillWhenThemesLoaded()); }

engine::Routine GotWPreviewHallOfFame::FillWhenThemesLoaded() {
    while (!SpecialGalleryFeed::ThemesInitialized()) co_await engine::NextFrame{};
    if (SpecialGalleryFeed::HasTheme()) co_return;  // inside a theme gallery
    std::optional<std::string> thisWeek = SpecialGalleryFeed::ThisWeeksThemeName();
    if (!thisWeek) co_return;
    SpecialGalleryFeed::AddPaintingsForHallOfFame(spawnLocations, std::move(thisWeek));
}

}  // namespace game
