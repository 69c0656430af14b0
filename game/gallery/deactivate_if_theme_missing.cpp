// Waits for the theme list, then hides the object without a theme this week.
#include "game/gallery/deactivate_if_theme_missing.h"

#include "engine/core/game_object.h"
#include "game/gallery/weekly_theme_manager.h"

namespace game {

void DeactivateIfThemeMissing::Start() { StartRoutine(HideWhenNoTheme()); }

engine::Routine DeactivateIfThemeMissing::HideWhenNoTheme() {
    while (!WeeklyThemeManager::Initialized()) co_await engine::NextFrame{};
    std::optional<std::string> name = WeeklyThemeManager::GetThisWeeksThemeName();
    if (!name || name->empty()) gameObject()->SetActive(false);
}

}  // namespace game
