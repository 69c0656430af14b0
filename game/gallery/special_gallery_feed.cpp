// The real calls behind SpecialGalleryFeed.
#include "game/gallery/special_gallery_feed.h"

#include "game/gallery/weekly_theme_manager.h"

namespace game {

// Forwards each gallery call to one of two places, chosen anew every time. A replacement that has
// been set takes the whole call and the real feed is not touched; otherwise the call goes to the
// current ArtManager instance or to WeeklyThemeManager's static functions. With no ArtManager
// instance, questions answer false or null and requests do nothing. The replacements are static,
// so one that is set affects every caller until it is overwritten or Restore runs.
bool SpecialGalleryFeed::HasTopRatedFiles() {
    if (hasTopRatedFiles) return hasTopRatedFiles();
    ArtManager* feed = ArtManager::Instance();
    return feed && feed->HasTopRatedFiles();
}

void SpecialGalleryFeed::LoadMoreTopRatedFiles() {
    if (loadMoreTopRatedFiles) return loadMoreTopRatedFiles();
    if (ArtManager* feed = ArtManager::Instance()) feed->LoadMoreTopRatedFiles();
}

void SpecialGalleryFeed::AddTopRatedPaintingsForChunk(Mounts spawnLocations) {
    // The argument is moved in both branches, but the return here means only one of them ever
    // runs.
    if (addTopRatedPaintingsForChunk) return addTopRatedPaintingsForChunk(std::move(spawnLocations));
    if (ArtManager* feed = ArtManager::Instance()) feed->AddTopRatedPaintingsForChunk(std::move(spawnLocations));
}

void SpecialGalleryFeed::AddPaintingsForHallOfFame(Mounts spawnLocations, std::optional<std::string> overrideTheme) {
    if (addPaintingsForHallOfFame)
        return addPaintingsForHallOfFame(std::move(spawnLocations), std::move(overrideTheme));
    if (ArtManager* feed = ArtManager::Instance())
        feed->AddPaintingsForHallOfFame(std::move(spawnLocations), std::move(overrideTheme));
}

GalleryPaintingCanvas* SpecialGalleryFeed::CreateCanvasForData(Record data, engine::Transform& parent,
                                                               PaintingStatus status, int index, bool animIn) {
    if (createCanvasForData) return createCanvasForData(std::move(data), parent, status, index, animIn);
    ArtManager* feed = ArtManager::Instance();
    // Null also stands for having no feed, so callers must check the result before using it.
    return feed ? feed->CreateCanvasForData(std::move(data), parent, status, index, animIn) : nullptr;
}

bool SpecialGalleryFeed::ThemesInitialized() {
    return themesInitialized ? themesInitialized() : WeeklyThemeManager::Initialized();
}

std::vector<std::string> SpecialGalleryFeed::PastThemeIDs() {
    return pastThemeIDs ? pastThemeIDs() : WeeklyThemeManager::GetPastThemeIDs();
}

std::optional<std::string> SpecialGalleryFeed::ThisWeeksThemeName() {
    return thisWeeksThemeName ? thisWeeksThemeName() : WeeklyThemeManager::GetThisWeeksThemeName();
}

bool SpecialGalleryFeed::HasTheme() { return hasTheme ? hasTheme() : WeeklyThemeManager::HasTheme(); }

// An emptied std::function tests false, which sends the next call to the real one. A newly added
// replacement needs its line here too, or it would outlive Restore.
void SpecialGalleryFeed::Restore() {
    hasTopRatedFiles = nullptr;
    loadMoreTopRatedFiles = nullptr;
    addTopRatedPaintingsForChunk = nullptr;
    addPaintingsForHallOfFame = nullptr;
    createCanvasForData = nullptr;
    themesInitialized = nullptr;
    pastThemeIDs = nullptr;
    thisWeeksThemeName = nullptr;
    hasTheme = nullptr;
}

}  // namespace game
