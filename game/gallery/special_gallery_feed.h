// SpecialGalleryFeed: the calls the special galleries make to the art feed and the
// weekly themes, gathered in one place. Each call goes to ArtManager or
// WeeklyThemeManager unless replaced; Restore puts the real calls back. The galleries
// decide which rooms exist and when; the feed decides what hangs in them, so this is
// the one seam between the two (a test can see which calls were made without a server).
// Main thread only. Depends on the art feed and the weekly themes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/gallery/art_manager.h"

namespace game {

class SpecialGalleryFeed {
public:
    using Mounts = ArtManager::Mounts;
    using Record = ArtManager::Record;

    // ---- the art feed ----
    inline static std::function<bool()> hasTopRatedFiles;
    inline static std::function<void()> loadMoreTopRatedFiles;
    inline static std::function<void(Mounts)> addTopRatedPaintingsForChunk;
    inline static std::function<void(Mounts, std::optional<std::string>)> addPaintingsForHallOfFame;
    inline static std::function<GalleryPaintingCanvas*(Record, engine::Transform&, PaintingStatus, int, bool)>
        createCanvasForData;

    // ---- the weekly themes ----
    inline static std::function<bool()> themesInitialized;
    inline static std::function<std::vector<std::string>()> pastThemeIDs;
    inline static std::function<std::optional<std::string>()> thisWeeksThemeName;
    inline static std::function<bool()> hasTheme;

    // The calls as the galleries make them: the replacement when set, else the real one.
    static bool HasTopRatedFiles();
    static void LoadMoreTopRatedFiles();
    static void AddTopRatedPaintingsForChunk(Mounts spawnLocations);
    static void AddPaintingsForHallOfFame(Mounts spawnLocations, std::optional<std::string> overrideTheme);
    static GalleryPaintingCanvas* CreateCanvasForData(Record data, engine::Transform& parent, PaintingStatus status,
                                                      int index, bool animIn);
    static bool ThemesInitialized();
    static std::vector<std::string> PastThemeIDs();
    static std::optional<std::string> ThisWeeksThemeName();
    static bool HasTheme();

    // Drops every replacement.
    static void Restore();
};

}  // namespace game
