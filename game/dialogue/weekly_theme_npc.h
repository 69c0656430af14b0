// WeeklyThemeNPC: the character who tells the player about the weekly painting theme.
// Just before each conversation it publishes the theme's name and the time left as the
// script variables "$weeklyThemeName" and "$weeklyThemeRemainingTime". Outside a theme's
// own gallery (nothing selected) it names this week's theme. Depends on the weekly-theme
// manager and the dialogue runtime's variable store seam only.
#pragma once

#include <functional>

#include "engine/dialogue/dialogue_view.h"
#include "game/dialogue/npc.h"

namespace game {

class WeeklyThemeNPC : public engine::Clonable<WeeklyThemeNPC, NPC> {
public:
    static constexpr const char* THEME_NAME_VARIABLE = "$weeklyThemeName";
    static constexpr const char* REMAINING_TIME_VARIABLE = "$weeklyThemeRemainingTime";

    // The store the scripts read (the scene's dialogue variable storage); nothing is
    // published while it is unset or gives none.
    inline static std::function<engine::dialogue::VariableStorage*()> variableStorage;

    void SetDialogueVariables() override;
    // The theme the character talks about: the selected one, else this week's, else "".
    static std::string ThemeToName();
};

}  // namespace game
