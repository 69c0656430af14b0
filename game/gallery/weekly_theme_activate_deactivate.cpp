// Shown exactly when the theme selection matches.
#include "game/gallery/weekly_theme_activate_deactivate.h"

#include "engine/core/game_object.h"
#include "game/gallery/weekly_theme_manager.h"

namespace game {

void WeeklyThemeActivateDeactivate::Awake() {
    gameObject()->SetActive(WeeklyThemeManager::HasTheme() == activeIfHasTheme);
}

}  // namespace game
