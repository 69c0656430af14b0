// The crosshair and the interaction prompt.
#include "game/scenes/prompt_hud.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_style.h"
#include "game/player/input_util.h"
#include "game/player/interactable_object.h"
#include "game/settings/localizer.h"

namespace game {

using namespace engine;

// The prompt starts hidden and empty, so only the crosshair shows until RefreshForObject is given
// a target.
PromptHud* PromptHud::Build(Scene scene) {
    UIRenderer::Install();
    GameObject::Create("EventSystem", scene)->AddComponent<EventSystem>();
    Canvas* canvas = UIFactory::CreateScreenCanvas("HUD", 10);
    auto* hud = canvas->gameObject()->AddComponent<PromptHud>();
    UIFactory::CreatePanel(canvas->transform(), "Crosshair", {0.5f, 0.5f}, {0, 0}, {8, 8}, UIStyle::INK);
    TextLabel* prompt = UIFactory::CreateText(canvas->transform(), "Prompt", "", {0.5f, 0.5f}, {0, -96}, {900, 64}, 40,
                                              TextAlignment::MiddleCenter);
    hud->interactText = Ref<TextLabel>(prompt);
    prompt->gameObject()->SetActive(false);
    return hud;
}

// A null object hides the label but leaves its old text in place. If the label itself is gone, the
// call does nothing.
void PromptHud::RefreshForObject(InteractableObject* io) {
    TextLabel* label = interactText.Get();
    if (!label) return;
    if (!io) {
        label->gameObject()->SetActive(false);
        return;
    }
    // The text is replaced before the label is switched on, so the prompt never reappears with the
    // previous object's verb.
    label->SetText(Localizer::GetText(InputUtil::IsMobile() ? "tap_to" : "press_to", io->InteractVerb()));
    label->gameObject()->SetActive(true);
}

std::string PromptHud::PromptShown() const {
    TextLabel* label = interactText.Get();
    // The active flag has to be checked, because a hidden label still holds the text of the last
    // object targeted.
    if (!label || !label->gameObject()->activeSelf()) return {};
    return label->text();
}

}  // namespace game
