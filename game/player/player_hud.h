// What the player needs of its on-screen HUD: the interaction prompt and the
// send-to-easel panel. The full HUD derives from it; the player switches the HUD's
// object on and off with its own control. Depends on the engine's object model.
#pragma once

#include <functional>

#include "engine/core/component.h"

namespace game {

class InteractableObject;

class PlayerHud : public engine::Component {
public:
    // Shows the prompt for `interactiveObject`, or hides it for none.
    virtual void RefreshForObject(InteractableObject* interactiveObject) = 0;
    // Opens the send-to-easel panel; `onExit` runs when it closes. A HUD without the
    // panel closes at once.
    virtual void OpenSendToEaselUI(std::function<void()> onExit) {
        if (onExit) onExit();
    }
};

}  // namespace game
