// PromptHud: the walking player's screen in the scenes without the full HUD: a small
// crosshair and, while an object is targeted, the interaction prompt ("Press E to paint",
// "Tap to use" on touch devices) built from the localisation table and the object's verb.
// Depends on the engine's interface objects, the player's HUD contract and the Localizer;
// knows nothing of the objects it names.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_manager.h"
#include "game/player/player_hud.h"

namespace engine {
class TextLabel;
}

namespace game {

class PromptHud : public engine::Clonable<PromptHud, PlayerHud> {
public:
    engine::Ref<engine::TextLabel> interactText;

    // A screen canvas with the crosshair and the hidden prompt, the scene's event system
    // included; the player built with it shows its prompts there.
    static PromptHud* Build(engine::Scene scene);

    void RefreshForObject(InteractableObject* interactiveObject) override;
    // The prompt as shown now; "" while hidden.
    std::string PromptShown() const;

    void RemapRefs(const engine::RefRemap& remap) override {
        PlayerHud::RemapRefs(remap);
        remap(interactText);
    }
};

}  // namespace game
