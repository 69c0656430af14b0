// The on-screen joystick and look area.
#include "game/player/touch_controls_view.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/player/input_util.h"

namespace game {
namespace {

using engine::Color;
using engine::Vector2;

// Draws the touch controls on a canvas of their own and keeps them in step with
// TouchScreenMoveAndLook. Awake builds the look area, ring and knob once, on mobile only;
// LateUpdate then shows, hides and places them from the finger state, and OnDestroy removes the
// canvas. Data flows one way, from the input to the drawing, so nothing here changes how the
// player moves.
engine::RectTransform* MakeCircle(engine::Transform* parent, const char* name, float diameter, Color color) {
    auto* rt = engine::UIFactory::CreateRect(parent, name, {0.5f, 0.5f}, {}, {diameter, diameter});
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->sprite = engine::UIStyle::Circle(static_cast<int>(diameter));
    image->color = color;
    image->raycastTarget = false;  // the controls must not swallow taps meant for the game
    return rt;
}

}  // namespace

void TouchControlsView::Awake() {
    if (!moveAndLook) moveAndLook = gameObject()->GetComponent<TouchScreenMoveAndLook>();
    // Elsewhere the built references stay empty, which makes LateUpdate return at once and leaves
    // OnDestroy nothing to remove.
    if (!InputUtil::IsMobile()) return;
    engine::Canvas* c = engine::UIFactory::CreateScreenCanvas("TouchControls", CANVAS_ORDER);
    built.canvasRef = c;
    engine::Transform* root = c->transform();

    auto* look = engine::UIFactory::CreateRect(root, "LookArea", {1, 0.5f}, {}, {0, 0});
    look->anchorMin = {0.5f, 0};
    look->anchorMax = {1, 1};
    look->pivot = {1, 0.5f};
    // With the anchors spanning x 0.5 to 1 and the full height, a zero size difference makes the
    // panel fill exactly the right half at any resolution.
    look->sizeDelta = {0, 0};
    look->ApplyLayout();
    auto* lookImage = look->gameObject()->AddComponent<engine::Image>();
    Color hint = engine::UIStyle::INK;
    hint.a = 0.04f;
    lookImage->color = hint;
    lookImage->raycastTarget = false;
    built.lookRef = look;

    Color ringColor = engine::UIStyle::INK;  // shows on the light museum and on dark mode's sky
    ringColor.a = 0.18f;
    Color knobColor = engine::UIStyle::ACCENT;
    knobColor.a = 0.8f;
    built.ringRef = MakeCircle(root, "JoystickRing", JOYSTICK_DIAMETER, ringColor);
    built.knobRef = MakeCircle(root, "JoystickKnob", KNOB_DIAMETER, knobColor);
    // Run once now so the ring and knob start hidden unless a finger is already walking.
    LateUpdate();
}

bool TouchControlsView::JoystickShown() const { return built.ringRef && built.ringRef->gameObject()->activeSelf(); }

void TouchControlsView::LateUpdate() {
    engine::Canvas* c = built.canvasRef.Get();
    if (!c || !built.ringRef || !built.knobRef) return;
    TouchScreenMoveAndLook* input = moveAndLook.Get();
    bool walking = input && input->HasMoveInput();
    built.ringRef->gameObject()->SetActive(walking);
    built.knobRef->gameObject()->SetActive(walking);
    // The hint also shows when there is no input component at all, whereas the ring and knob then
    // stay hidden.
    if (built.lookRef) built.lookRef->gameObject()->SetActive(!(input && input->HasLookInput()));
    if (!walking) return;
    auto centre = c->ScreenToRootLocal(input->moveTouchStartPosition);
    if (!centre) return;
    // The finger's offset is in screen pixels; the knob moves in canvas units.
    Vector2 offset = input->moveInput / std::max(c->scaleFactor(), 1e-4f);
    // A 300 pixel drag at scale factor 2 is 150 canvas units and is cut to 120, half the ring's
    // diameter, so the knob's centre stops on the rim. Only the drawing is limited; moveInput
    // keeps its full length.
    if (offset.Magnitude() > KNOB_RANGE) offset = offset.Normalized() * KNOB_RANGE;
    built.ringRef->SetAnchoredPosition(*centre);
    built.knobRef->SetAnchoredPosition(*centre + offset);
}

void TouchControlsView::OnDestroy() {
    // The canvas was created without this object as its parent, so it has to be destroyed
    // explicitly.
    if (engine::Canvas* c = built.canvasRef.Get()) engine::Object::Destroy(c->gameObject());
}

}  // namespace game
