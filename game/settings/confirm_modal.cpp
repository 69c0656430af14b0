/*
 * Asks a yes-or-no question and runs a stored action only when the answer is yes. Build creates
 * the dialog hidden, with its buttons connected; Open stores the action, sets the text and shows
 * it. Both answers clear the action and raise OnClose, but yes then runs the action, which may
 * open the same dialog again.
 */
#include "game/settings/confirm_modal.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/settings/dark_mode_theme.h"
#include "game/settings/localizer.h"

namespace game {

// Opening while already open replaces the pending action and text without raising OnClose.
void ConfirmModal::Open(std::function<void()> action, const std::string& text) {
    Action() = std::move(action);
    if (engine::TextLabel* label = confirmText.Get()) label->SetText(text);
    gameObject()->SetActive(true);
}

bool ConfirmModal::IsOpen() const { return gameObject()->activeSelf(); }

void ConfirmModal::OnNoClicked() {
    Action() = nullptr;
    OnClose.Invoke();
    gameObject()->SetActive(false);
}

void ConfirmModal::OnYesClicked() {
    // Taken out first: the action may open the dialog again with an action of its own.
    std::function<void()> action = std::move(Action());
    // A moved-from std::function has no guaranteed state, so it is emptied explicitly; the check
    // at the end depends on that.
    Action() = nullptr;
    // Raised before the action runs, so listeners finish with this closing before the action can
    // open the dialog anew.
    OnClose.Invoke();
    if (action) action();
    // Hidden unless the action opened the dialog again with an action of its own.
    if (!Action()) gameObject()->SetActive(false);
}

// Connects the buttons at most once, however often it is called. If either button is missing it
// returns without setting the flag, so a later call can try again.
void ConfirmModal::Subscribe() {
    if (runtime.subscribed) return;
    engine::Button* yes = confirmYesButton.Get();
    engine::Button* no = confirmNoButton.Get();
    if (!yes || !no) return;
    runtime.subscribed = true;
    engine::Ref<engine::Component> self(this);
    yes->onClick.Add(self, [this] { OnYesClicked(); });
    no->onClick.Add(self, [this] { OnNoClicked(); });
}

// Awake and Start both try, which covers buttons that are assigned only between the two.
void ConfirmModal::Awake() { Subscribe(); }
void ConfirmModal::Start() { Subscribe(); }

ConfirmModal* ConfirmModal::Build(engine::Transform* parent) {
    using engine::UIFactory;
    using engine::UIStyle;
    engine::RectTransform* root = UIFactory::CreateRect(parent, "ConfirmModal", {0.5f, 0.5f}, {0, 0}, {0, 0});
    root->Stretch();
    // The dimmed layer catches every click, so nothing behind the dialog can be used.
    auto* dim = root->gameObject()->AddComponent<engine::Image>();
    dim->color = {0, 0, 0, 0.45f};

    const engine::Vector2 size{880, 400};
    engine::Image* body = UIFactory::CreatePanel(root->transform(), "Dialog", {0.5f, 0.5f}, {0, 0}, size, UIStyle::PAPER);
    engine::TextLabel* text = UIFactory::CreateText(body->transform(), "Text", "", {0.5f, 1}, {0, -40},
                                                    {size.x - 96, 200}, UIStyle::BODY_TEXT,
                                                    engine::TextAlignment::MiddleCenter);
    // The button positions are 368 apart and each is 320 wide, which leaves a gap of 48 between
    // them.
    engine::Button* yes = UIFactory::CreateButton(body->transform(), "Yes", Localizer::GetText("yes"), {0.5f, 0},
                                                  {-184, 48}, {320, UIStyle::TOUCH_TARGET});
    engine::Button* no = UIFactory::CreateButton(body->transform(), "No", Localizer::GetText("no"), {0.5f, 0},
                                                 {184, 48}, {320, UIStyle::TOUCH_TARGET});
    // "No" is the safe answer: drawn plain, so the accent marks the action that happens.
    if (auto* noImage = no->gameObject()->GetComponent<engine::Image>()) noImage->color = UIStyle::INK;

    auto* modal = root->gameObject()->AddComponent<ConfirmModal>();
    modal->confirmYesButton = engine::Ref<engine::Button>(yes);
    modal->confirmNoButton = engine::Ref<engine::Button>(no);
    modal->confirmText = engine::Ref<engine::TextLabel>(text);
    // The buttons were not yet assigned when the component was added, so an Awake at that point
    // could not connect them.
    modal->Subscribe();
    DarkModeTheme::Follow(root->transform());
    root->gameObject()->SetActive(false);
    return modal;
}

}  // namespace game
