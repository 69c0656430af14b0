// The theme named is the one the player is inside, or this week's when the player is in
// the main gallery, so the herald there never announces an empty theme while one runs.
#include "game/dialogue/weekly_theme_npc.h"

#include "game/gallery/weekly_theme_manager.h"

namespace game {

std::string WeeklyThemeNPC::ThemeToName() {
    const std::optional<std::string>& selected = WeeklyThemeManager::CurrentTheme();
    if (selected && !selected->empty()) return *selected;
    return WeeklyThemeManager::GetThisWeeksThemeName().value_or("");
}

void WeeklyThemeNPC::SetDialogueVariables() {
    engine::dialogue::VariableStorage* storage = variableStorage ? variableStorage() : nullptr;
    if (!storage) return;
    storage->SetValue(THEME_NAME_VARIABLE, ThemeToName());
    storage->SetValue(REMAINING_TIME_VARIABLE, WeeklyThemeManager::GetTimeRemainingText());
}

}  // namespace game
