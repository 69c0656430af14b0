// DarkModeActivate: shows its object exactly when dark mode equals activeIfDarkMode. It
// keeps listening while its object is hidden (it hid it itself, after all). An object built
// hidden never wakes, so build it through Attach, which listens from the start.
// Depends on DarkModeFollower only.
#pragma once

#include "engine/core/game_object.h"
#include "game/settings/dark_mode_follower.h"

namespace game {

class DarkModeActivate : public engine::Clonable<DarkModeActivate, DarkModeFollower> {
public:
    DarkModeActivate() = default;
    explicit DarkModeActivate(bool activeInDarkMode) : activeIfDarkMode(activeInDarkMode) {}

    bool activeIfDarkMode = false;

    // Adds the component to `go` and follows the setting at once, shown or not.
    static DarkModeActivate* Attach(engine::GameObject* go, bool activeIfDarkMode);

    void Awake() override { Follow(); }
    void UpdateActivateDeactivate(bool darkMode);
    void DarkModeChangedHandler(bool darkMode) { UpdateActivateDeactivate(darkMode); }
    void HandleDarkModeChanged(bool isDarkMode) override { DarkModeChangedHandler(isDarkMode); }
};

}  // namespace game
