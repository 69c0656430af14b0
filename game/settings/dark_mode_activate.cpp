/*
 * Subscribes a new component before Attach returns, so the current mode has already shown or
 * hidden the object by then.
 */
#include "game/settings/dark_mode_activate.h"

namespace game {

DarkModeActivate* DarkModeActivate::Attach(engine::GameObject* go, bool activeIfDarkMode) {
    auto* a = go->AddComponent<DarkModeActivate>(activeIfDarkMode);
    a->Follow();
    return a;
}

void DarkModeActivate::UpdateActivateDeactivate(bool darkMode) { gameObject()->SetActive(activeIfDarkMode == darkMode); }

}  // namespace game
