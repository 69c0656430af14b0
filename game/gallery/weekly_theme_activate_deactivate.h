// WeeklyThemeActivateDeactivate: keeps its object only in the galleries it belongs to,
// inside a weekly theme (activeIfHasTheme) or outside one. Decided once, on creation:
// every change of theme reloads the scene. Depends on the theme state only.
#pragma once

#include "engine/core/component.h"

namespace game {

class WeeklyThemeActivateDeactivate : public engine::Clonable<WeeklyThemeActivateDeactivate> {
public:
    bool activeIfHasTheme = true;
    void Awake() override;
};

}  // namespace game
