// Portals: the doors between galleries. Using one changes the selected weekly theme, the
// top-rated period or the scene, or opens an outside link. (Only the kind the corridors
// of past themes need is declared so far.)
#pragma once

#include <string>

#include "game/player/interactable_object.h"

namespace game {

class PastThemePortal : public engine::Clonable<PastThemePortal, InteractableObject> {
public:
    std::string theme;
    void Setup(const std::string& pastTheme) { theme = pastTheme; }
    std::string InteractVerb() const override { return "enter"; }
    bool Interactable() const override { return true; }
    bool MustBeFacing() const override { return true; }
};

}  // namespace game
