// The command registry, the merged primary press and the pointer queries.
#include "game/player/input_util.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "game/settings/settings_manager.h"

namespace game {
namespace {

using engine::Input;
using engine::Vector2;

// A pen counts as pressing above this pressure.
constexpr float PEN_PRESS_THRESHOLD = 0.001f;
// Both scroll queries compare strictly against this, so a scroll of exactly 0.001 counts in
// neither direction.
constexpr float SCROLL_THRESHOLD = 0.001f;

}  // namespace

// LoadControlOverrides and ResetAll walk this list. A new rebindable command left out of it would
// load no stored override, and its device buttons would not be refreshed on a device change.
const std::vector<ControlBinding*> InputUtil::allControls = {
    &Interact, &Cancel, &Jump, &ToggleRun, &Crouch, &PauseMenu, &Undo, &Redo, &Redo2,
    &FlipCanvas, &RotateCanvasClockwise, &RotateCanvasCounterclockwise, &GoToBrush,
    &GoToPaintBucket, &InvertPattern, &NextPattern, &PrevPattern, &ResetPattern, &ShapeFill,
    &ToggleGlobalFill, &BrushSizeUp, &BrushSizeDown, &SmoothUp, &SmoothDown, &ZoomIn, &ZoomOut,
    &ShowPreviousTexture, &DrawStraightLine, &Black, &White, &Grey, &Red, &Yellow, &Green,
    &Blue, &Purple, &Pink, &Gun, &ThrowGrenade,
};

const std::vector<std::string> InputUtil::unbindableControlLocIDs = {
    "mouselook", "wasdarrowsmove", "rightclickeyedropper", "scrollbrushsize", "scrollsmoothingsize", "scrollzoom",
};

bool TouchControlExtensions::IsActive(const engine::Touch& touchControl) { return touchControl.IsActive(); }

bool TouchControlExtensions::IsPressed(const engine::Touch& touchControl) {
    return touchControl.isPressed && touchControl.IsActive();
}

void InputUtil::Update() {
    int32_t frame = engine::Time::frameCount();
    bool p = LeftMouseButtonIsPressed();
    // Edges are found by comparing the merged press with the last one, so prevIsPressed must be
    // overwritten after both tests. A press first seen in frame 120 stores 120, and
    // LeftMouseButtonDown is then true in frame 120 and false in 121. If the mouse button lifts
    // while the pen still presses, no end frame is recorded.
    if (p && !prevIsPressed) buttonDownFrame = frame;
    if (!p && prevIsPressed) buttonUpFrame = frame;
    prevIsPressed = p;

    float r = ReadPen();
    currentPenPressure = r;
    // This tests against zero, not PEN_PRESS_THRESHOLD: a pressure falling from 0.5 to 0.0005 ends
    // the pen's press but does not start the reset until it reads 0. prevPenRead has to be updated
    // after this test.
    if (prevPenRead > 0 && r <= 0) StartRoutine(MouseResetRoutine());
    prevPenRead = r;
}

engine::Routine InputUtil::MouseResetRoutine() {
    // A pen that also drives the system pointer can leave the mouse button reported as
    // held after it lifts; put the mouse back to released a few frames later.
    for (int i = 0; i < MOUSE_RESET_FRAMES; ++i) co_await engine::NextFrame{};
    Input::ResetMouse();
}

void InputUtil::LoadControlOverrides() {
    for (ControlBinding* binding : allControls) binding->LoadBindingOverride();
    // Dropping the earlier subscription first keeps a repeated call from refreshing the bindings
    // twice per device change. A handle of 0 means no subscription is held.
    if (deviceChangeHandle != 0) Input::Unsubscribe(deviceChangeHandle);
    deviceChangeHandle = Input::SubscribeDeviceChange([](const engine::InputDevice&, engine::DeviceChange) {
        for (ControlBinding* binding : allControls) binding->RefreshButtonControls();
    });
}

bool InputUtil::LeftMouseButtonIsPressed() {
    // The sources are read live here, while the begin and end frames come from Update. One source
    // being held is enough.
    return Input::GetMouseButton(engine::MouseButton::Left) || ReadPen() > PEN_PRESS_THRESHOLD || HasMobileTouch();
}

// The answer depends on Update having already run this frame, which is why the component has the
// lowest execution order. The starting value of -1 stands for no press yet.
bool InputUtil::LeftMouseButtonDown() { return buttonDownFrame == engine::Time::frameCount(); }
bool InputUtil::LeftMouseButtonUp() { return buttonUpFrame == engine::Time::frameCount(); }

bool InputUtil::RightMouseButtonDown() {
    return Input::HasMouse() && Input::GetMouseButtonDown(engine::MouseButton::Right);
}

Vector2 InputUtil::MousePosition() {
    engine::PenReading pen = Input::Pen();
    // A pen that is connected but out of range falls through, so the mouse can still steer the
    // pointer.
    if (pen.present && pen.inRange) return pen.position;
    if (HasMobileTouch()) return GetTouchCenterPosition();
    if (Input::HasMouse()) return Input::MousePosition();
    return {};
}

Vector2 InputUtil::MouseDelta() { return Input::HasMouse() ? Input::MouseDelta() : Vector2{}; }

bool InputUtil::HasMobileTouch() {
    // Off mobile platforms this is false even with a touchscreen, so touches there add nothing to
    // the primary press or the pointer position.
    if (!IsMobile() || !Input::HasTouchscreen()) return false;
    for (const auto& touch : Input::Touches()) {
        if (TouchControlExtensions::IsPressed(touch)) return true;
    }
    return false;
}

Vector2 InputUtil::GetTouchCenterPosition() {
    Vector2 sum;
    int count = 0;
    for (const auto& touch : Input::Touches()) {
        if (!TouchControlExtensions::IsPressed(touch)) continue;
        sum += touch.position;
        ++count;
    }
    // Dividing by the pressed touches, not by the whole list, keeps lifted fingers from pulling
    // the centre. Touches at (100, 200) and (300, 400) give (200, 300); with none pressed the
    // result is zero rather than a division by zero.
    return count > 0 ? sum / static_cast<float>(count) : Vector2{};
}

float InputUtil::ReadPen() {
    engine::PenReading pen = Input::Pen();
    return pen.present ? pen.pressure : 0.0f;
}

float InputUtil::PenPressure() {
    // With the setting off or no pen connected, strokes get full strength, whether or not
    // something is pressed.
    if (!SettingsManager::PenPressureEnabled() || !Input::HasPen()) return 1;
    // This is the pressure stored by Update, so callers within one frame see the same value after
    // Update has run.
    if (currentPenPressure > 0) return currentPenPressure;
    // With a pen connected but not pressing, a held mouse button or touch still counts as full
    // pressure. The || binds tighter than the ?:, so either one yields 1.
    return Input::GetMouseButton(engine::MouseButton::Left) || HasMobileTouch() ? 1.0f : 0.0f;
}

float InputUtil::MouseScrollDelta() { return Input::HasMouse() ? Input::MouseScroll().y : 0.0f; }
bool InputUtil::ScrollWheelDown() { return MouseScrollDelta() > SCROLL_THRESHOLD; }
bool InputUtil::ScrollWheelUp() { return MouseScrollDelta() < -SCROLL_THRESHOLD; }

bool InputUtil::ShiftPressed() { return GetKey(Key::LeftShift) || GetKey(Key::RightShift); }
bool InputUtil::CTRLPressed() {
    // The Meta keys count as control, so shortcuts also work with the Command key of a Mac
    // keyboard.
    return GetKey(Key::LeftCtrl) || GetKey(Key::RightCtrl) || GetKey(Key::LeftMeta) || GetKey(Key::RightMeta);
}
bool InputUtil::AltPressed() { return GetKey(Key::LeftAlt) || GetKey(Key::RightAlt); }

bool InputUtil::GetKey(Key key) { return Input::HasKeyboard() && Input::GetKey(key); }
bool InputUtil::GetKeyDown(Key key) { return Input::HasKeyboard() && Input::GetKeyDown(key); }
bool InputUtil::GetKeyUp(Key key) { return Input::HasKeyboard() && Input::GetKeyUp(key); }

// Opposite keys add up, so holding both gives 0 instead of favouring one side.
float InputUtil::GetHorizontal() {
    float h = 0;
    if (Left.IsPressed()) h -= 1;
    if (Right.IsPressed()) h += 1;
    return h;
}

float InputUtil::GetVertical() {
    float v = 0;
    if (Down.IsPressed()) v -= 1;
    if (Up.IsPressed()) v += 1;
    return v;
}

Vector2 InputUtil::GetDirection() {
    Vector2 d{GetHorizontal(), GetVertical()};
    // Without this, walking diagonally would be faster: (1, 1) has length 1.41 and becomes about
    // (0.71, 0.71). Shorter vectors, zero included, pass unchanged.
    return d.Magnitude() > 1 ? d.Normalized() : d;
}

void InputUtil::SetMouseLocked(bool isLocked) { Input::SetCursorLocked(isLocked); }

bool InputUtil::IsMobile() { return Input::IsMobilePlatform(); }

InputUtil* InputUtil::EnsureExists() {
    if (auto* existing = engine::FindObjectOfType<InputUtil>(true)) return existing;
    engine::GameObject* go = engine::GameObject::Create("InputUtil");
    engine::DontDestroyOnLoad(go);
    return go->AddComponent<InputUtil>();
}

void InputUtil::ResetAll() {
    auto restore = [](ControlBinding& b) {
        b.keys = b.originalKeys;
        b.shift = b.originalShift;
        b.control = b.originalControl;
        b.alt = b.originalAlt;
        b.inputPaths.clear();
        b.buttonControls.clear();
        b.forceOn = false;
    };
    for (ControlBinding* b : allControls) restore(*b);
    // The fixed commands are not in allControls, so they are named by hand here; a new one must be
    // added to this list to be reset.
    for (ControlBinding* b : {&UISelect, &Up, &Down, &Left, &Right, &UITab, &UIShift, &Neigh}) restore(*b);
    buttonDownFrame = buttonUpFrame = -1;
    prevIsPressed = false;
    currentPenPressure = prevPenRead = 0;
    // After this, device changes no longer refresh the bindings until LoadControlOverrides
    // subscribes again.
    if (deviceChangeHandle != 0) Input::Unsubscribe(deviceChangeHandle);
    deviceChangeHandle = 0;
}

}  // namespace game
