// Hooks for rich presence, the store platform and achievements. This build connects none
// of them: the calls are kept so that the game's call sites stay where a platform build
// would wire them, and nothing depends on their results. Whether a weekly theme is on
// show is asked through `weeklyThemeShown`, which the game's wiring connects to the
// network layer. Depends on Singleton only: the frame must not reach the layers above.
#pragma once

#include <functional>
#include <string>

#include "game/frame/singleton.h"

namespace game {

// Rich presence: what the player is doing, as a chat client would show it.
class DiscordController : public Singleton<DiscordController> {
public:
    // True while a weekly theme's gallery is on show; unset: never.
    std::function<bool()> weeklyThemeShown;

    void Initialize() {}
    void UpdateActivity(const std::string& line1, const std::string& line2) {
        (void)line1;
        (void)line2;
    }
    void SetExploringTheGallery() { UpdateActivity("Exploring the gallery", Line2()); }
    void SetIsPainting() { UpdateActivity("Painting", Line2()); }
    // "Gallery of the Week" while a weekly theme is on show, else empty.
    std::string Line2() const { return weeklyThemeShown && weeklyThemeShown() ? "Gallery of the Week" : ""; }
};

// The store platform: never initialised in this build.
class StorePlatformManager {
public:
    static bool Initialized() { return false; }
};

// Achievements: recorded nowhere in this build.
class AchievementManager {
public:
    static void Died() {}
    static void InChickenManChunk() {}
    static void PaintedInGOTW() {}
};

}  // namespace game
