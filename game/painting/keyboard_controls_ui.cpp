// On-screen buttons that stand in for painting keys on touch devices.
#include "game/painting/keyboard_controls_ui.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/player/input_util.h"

namespace game {

// Build makes its buttons from these two lists in this order, and ReleaseAll clears exactly the
// bindings they name. A new on-screen command therefore belongs in one of them, or it gets no
// button and no release.
const std::array<ControlBinding*, 5> KeyboardControlsUI::tapBindings{
    &InputUtil::Redo, &InputUtil::FlipCanvas, &InputUtil::NextPattern, &InputUtil::PrevPattern,
    &InputUtil::ResetPattern};
const std::array<ControlBinding*, 3> KeyboardControlsUI::holdBindings{
    &InputUtil::ShowPreviousTexture, &InputUtil::DrawStraightLine, &InputUtil::ShapeFill};

// ---- KeyboardControlButton ----

void KeyboardControlButton::Setup(ControlBinding* cb, std::function<void()> onClick) {
    // Set before RefreshText below, which reads the name from it and does nothing while it is
    // null.
    controlBinding = cb;
    if (engine::Button* b = button.Get()) b->onClick.Add(engine::Ref<engine::Component>(this), std::move(onClick));
    SetToggleIndication(false);
    RefreshText();
}

void KeyboardControlButton::SetToggleIndication(bool isOn) {
    if (engine::Image* img = buttonImage.Get()) img->color = isOn ? ON_COLOR : engine::Color::White();
}

// The button keeps no separate flag: the image colour is the state. The exact comparison holds
// because SetToggleIndication assigns ON_COLOR itself or white. Without an image the answer is
// false.
bool KeyboardControlButton::IsShownOn() const {
    const engine::Image* img = buttonImage.Get();
    return img && img->color == ON_COLOR;
}

void KeyboardControlButton::RefreshText() {
    if (engine::TextLabel* t = buttonText.Get(); t && controlBinding) t->SetText(controlBinding->Name());
}

void KeyboardControlButton::Update() {
    // Repaints only on a mismatch. ReleaseAll, for instance, clears forceOn without knowing the
    // buttons, and a green hold button then turns white here. Tap buttons are skipped, so their
    // one-frame forceOn does not make them flash.
    if (isHold && controlBinding && IsShownOn() != controlBinding->forceOn) SetToggleIndication(controlBinding->forceOn);
}

void KeyboardControlButton::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    remap(rectT);
    remap(button);
    remap(buttonImage);
    remap(buttonText);
}

// ---- KeyboardControlsUI ----

KeyboardControlsUI* KeyboardControlsUI::Build(engine::Transform* parent) {
    engine::RectTransform* container = engine::UIFactory::CreateRect(parent, "KeyboardControlsUI", {1, 0.5f},
                                                                      {-24, 0}, CONTAINER_SIZE);
    auto* back = container->gameObject()->AddComponent<engine::Image>();
    back->sprite = engine::UIStyle::RoundedRect(16);
    back->type = engine::ImageType::Sliced;
    back->border = engine::Vector4(16, 16, 16, 16);
    back->color = engine::UIStyle::INK;
    auto* ui = container->gameObject()->AddComponent<KeyboardControlsUI>();
    ui->buttonContainer = engine::Ref<engine::RectTransform>(container);
    auto add = [&](ControlBinding* cb, bool hold) {
        // Created at {0, 0} with an empty label: ToggleOpen works out the position, and Setup
        // fills in the text. The image and label references must be stored before Setup runs,
        // since it writes to both.
        engine::Button* b = engine::UIFactory::CreateButton(container->transform(), "Key_" + cb->id, "", {0.5f, 1},
                                                            {0, 0}, {CONTAINER_SIZE.x - 40, 88});
        auto* kb = b->gameObject()->AddComponent<KeyboardControlButton>();
        kb->rectT = engine::Ref<engine::RectTransform>(b->gameObject()->GetComponent<engine::RectTransform>());
        kb->button = engine::Ref<engine::Button>(b);
        kb->buttonImage = engine::Ref<engine::Image>(b->gameObject()->GetComponent<engine::Image>());
        if (auto* label = b->transform()->Find("Label"))
            if (auto* t = label->gameObject()->GetComponent<engine::TextLabel>()) {
                t->fontSize = 30;
                t->color = engine::UIStyle::INK;
                kb->buttonText = engine::Ref<engine::TextLabel>(t);
            }
        kb->isHold = hold;
        // These handlers capture by value because they run after Build has returned, when the
        // locals that `add` captures by reference are gone.
        if (hold) kb->Setup(cb, [ui, cb, kb] { ui->ToggleControlHold(cb, kb); });
        else kb->Setup(cb, [ui, cb] { ui->TapControl(cb); });
        ui->buttons.emplace_back(kb);
    };
    for (ControlBinding* cb : tapBindings) add(cb, false);
    for (ControlBinding* cb : holdBindings) add(cb, true);
    container->gameObject()->SetActive(false);
    return ui;
}

bool KeyboardControlsUI::IsOpen() const {
    const engine::RectTransform* c = buttonContainer.Get();
    return c && c->gameObject()->activeSelf();
}

void KeyboardControlsUI::ToggleOpen() {
    engine::RectTransform* c = buttonContainer.Get();
    if (!c) return;
    if (IsOpen()) {
        c->gameObject()->SetActive(false);
        return;
    }
    c->gameObject()->SetActive(true);
    // Buttons run downwards from the top edge. With eight of them the offsets are -25, -115 and so
    // on to -655, and the last one, 88 high, ends at -743, inside the container's 770. A ninth
    // would not fit without a larger container.
    float y = FIRST_BUTTON_Y;
    for (auto& r : buttons) {
        KeyboardControlButton* kb = r.Get();
        if (!kb) continue;
        if (engine::RectTransform* rt = kb->rectT.Get()) {
            // With the pivot at the top centre, y is the button's top edge.
            rt->pivot = {0.5f, 1};
            rt->SetAnchoredPosition({0, y});
        }
        kb->RefreshText();
        // Reached only for a button that still exists, so a missing one leaves no gap in the
        // column.
        y -= BUTTON_STEP;
    }
    c->SetSizeDelta(CONTAINER_SIZE);
}

void KeyboardControlsUI::Close() {
    if (engine::RectTransform* c = buttonContainer.Get()) c->gameObject()->SetActive(false);
    ReleaseAll();
    // Repainted here directly instead of waiting for each button's Update, so no button is still
    // green when the panel is shown again.
    for (auto& r : buttons)
        if (KeyboardControlButton* kb = r.Get()) kb->SetToggleIndication(false);
}

void KeyboardControlsUI::ReleaseAll() {
    // A waiting TapRoutine compares this counter with the value it copied at its start and gives
    // up if they differ. Without the step, a tap made just before the release would still switch
    // its command on a frame later.
    ++releaseGeneration;
    for (ControlBinding* cb : tapBindings) cb->forceOn = false;
    for (ControlBinding* cb : holdBindings) cb->forceOn = false;
}

void KeyboardControlsUI::TapControl(ControlBinding* cb) { StartRoutine(TapRoutine(cb)); }

// A routine that starts in frame 10 sets forceOn in frame 11 and clears it in frame 12, so the
// command is on for one frame.
engine::Routine KeyboardControlsUI::TapRoutine(ControlBinding* cb) {
    const uint32_t generation = releaseGeneration;
    co_await engine::NextFrame{};
    // Released in between (the session ended): the tap no longer applies.
    if (generation != releaseGeneration) co_return;
    cb->forceOn = true;
    co_await engine::NextFrame{};
    // ReleaseAll has already cleared forceOn by now. Returning without a write leaves alone
    // whatever a newer tap may have set since.
    if (generation != releaseGeneration) co_return;
    cb->forceOn = false;
}

void KeyboardControlsUI::ToggleControlHold(ControlBinding* cb, KeyboardControlButton* button) {
    cb->forceOn = !cb->forceOn;
    // Colours the button at once instead of at its next Update. The binding changes even when no
    // button is given.
    if (button) button->SetToggleIndication(cb->forceOn);
}

void KeyboardControlsUI::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    remap(buttonContainer);
    for (auto& r : buttons) remap(r);
}

}  // namespace game
