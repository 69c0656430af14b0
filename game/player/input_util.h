// InputUtil: the registry of every command of the game (one ControlBinding each) and the
// one set of pointer, modifier and movement queries the rest of the game uses, so that no
// other code asks a device directly. Its static state lives for the whole run; the
// component part (one in the start-up scene) runs first in every frame and turns mouse,
// pen and touch into one primary press with a begin frame and an end frame.
// Main thread only. Depends on the engine's input state, time and routines, and on the
// settings store (pen pressure switch).
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/input/key.h"
#include "engine/input/touch.h"
#include "engine/math/vector.h"
#include "game/player/control_binding.h"

namespace game {

// Queries on one touch of the touchscreen.
class TouchControlExtensions {
public:
    // Phase began, moved or stationary.
    static bool IsActive(const engine::Touch& touchControl);
    // The touch's press button is held and the touch is active.
    static bool IsPressed(const engine::Touch& touchControl);
};

class InputUtil : public engine::Clonable<InputUtil> {
public:
    using Key = engine::Key;

    // ---- rebindable commands, in the order of allControls ----
    inline static ControlBinding Interact{Key::E, "interact"};
    inline static ControlBinding Cancel{Key::Escape, "cancel"};
    inline static ControlBinding Jump{Key::Space, "jump"};
    inline static ControlBinding ToggleRun{{Key::LeftShift, Key::RightShift}, "togglerun"};
    inline static ControlBinding Crouch{{Key::LeftCtrl, Key::RightCtrl, Key::LeftMeta, Key::RightMeta}, "crouch"};
    inline static ControlBinding PauseMenu{Key::P, "pausemenu"};
    inline static ControlBinding Undo{Key::Z, "undo", false, true};
    inline static ControlBinding Redo{Key::Z, "redo", true, true};
    inline static ControlBinding Redo2{Key::Y, "redo", false, true};  // shares Redo's stored override
    inline static ControlBinding FlipCanvas{Key::F, "flipcanvas"};
    inline static ControlBinding RotateCanvasClockwise{Key::M, "rotatecanvasclockwise"};
    inline static ControlBinding RotateCanvasCounterclockwise{Key::N, "rotatecanvascounterclockwise"};
    inline static ControlBinding GoToBrush{Key::B, "gotobrush"};
    inline static ControlBinding GoToPaintBucket{Key::G, "gotopaintbucket"};
    inline static ControlBinding InvertPattern{Key::Y, "invertpattern"};
    inline static ControlBinding NextPattern{Key::R, "nextpattern"};
    inline static ControlBinding PrevPattern{Key::R, "prevpattern", true};
    inline static ControlBinding ResetPattern{Key::T, "resetpattern"};
    inline static ControlBinding ShapeFill{Key::Q, "shapefill"};
    inline static ControlBinding ToggleGlobalFill{Key::H, "toggleglobalfill"};
    inline static ControlBinding BrushSizeUp{Key::RightBracket, "brushsizeup"};
    inline static ControlBinding BrushSizeDown{Key::LeftBracket, "brushsizedown"};
    inline static ControlBinding SmoothUp{Key::RightBracket, "smoothup", true};
    inline static ControlBinding SmoothDown{Key::LeftBracket, "smoothdown", true};
    inline static ControlBinding ZoomIn{Key::RightBracket, "zoomin", false, false, true};
    inline static ControlBinding ZoomOut{Key::LeftBracket, "zoomout", false, false, true};
    inline static ControlBinding ShowPreviousTexture{Key::C, "showprevtexture"};
    inline static ControlBinding DrawStraightLine{{Key::LeftShift, Key::RightShift}, "drawstraightline"};
    inline static ControlBinding Black{{Key::Digit1, Key::Numpad1}, "black"};
    inline static ControlBinding White{{Key::Digit2, Key::Numpad2}, "white"};
    inline static ControlBinding Grey{{Key::Digit3, Key::Numpad3}, "grey"};
    inline static ControlBinding Red{{Key::Digit4, Key::Numpad4}, "red"};
    inline static ControlBinding Yellow{{Key::Digit5, Key::Numpad5}, "yellow"};
    inline static ControlBinding Green{{Key::Digit6, Key::Numpad6}, "green"};
    inline static ControlBinding Blue{{Key::Digit7, Key::Numpad7}, "blue"};
    inline static ControlBinding Purple{{Key::Digit8, Key::Numpad8}, "purple"};
    inline static ControlBinding Pink{{Key::Digit9, Key::Numpad9}, "pink"};
    inline static ControlBinding Gun{Key::G, "gun"};
    inline static ControlBinding ThrowGrenade{Key::V, "throwgrenade"};

    // ---- fixed commands: never saved, loaded or offered for rebinding ----
    inline static ControlBinding UISelect{{Key::E, Key::Space}, "uiselect"};
    inline static ControlBinding Up{{Key::W, Key::UpArrow}, "up"};
    inline static ControlBinding Down{{Key::S, Key::DownArrow}, "down"};
    inline static ControlBinding Left{{Key::A, Key::LeftArrow}, "left"};
    inline static ControlBinding Right{{Key::D, Key::RightArrow}, "right"};
    inline static ControlBinding UITab{Key::Tab, "uitab"};
    inline static ControlBinding UIShift{{Key::LeftShift, Key::RightShift}, "uishift"};
    inline static ControlBinding Neigh{Key::N, "neigh"};

    // The 39 rebindable bindings, in the order above.
    static const std::vector<ControlBinding*> allControls;
    // Localisation keys of the fixed controls the controls screen lists as plain text.
    static const std::vector<std::string> unbindableControlLocIDs;

    // ---- primary press state ----
    inline static int32_t buttonDownFrame = -1;
    inline static int32_t buttonUpFrame = -1;
    inline static bool prevIsPressed = false;
    inline static float currentPenPressure = 0;
    inline static float prevPenRead = 0;

    // Frames the mouse reset routine waits after a pen lifts.
    static constexpr int MOUSE_RESET_FRAMES = 3;

    // ---- the component: first in every frame ----
    int ExecutionOrder() const override { return INT_MIN; }
    void Update() override;

    // ---- static queries ----
    // Applies every stored override of allControls, then keeps their device buttons
    // current whenever a device is added or removed.
    static void LoadControlOverrides();

    static bool LeftMouseButtonIsPressed();
    static bool LeftMouseButtonDown();
    static bool LeftMouseButtonUp();
    static bool RightMouseButtonDown();
    // Pointer in screen pixels (origin bottom left): pen in range, else touch centre, else mouse.
    static engine::Vector2 MousePosition();
    // The mouse's movement this frame in pixels, y up; zero without a mouse.
    static engine::Vector2 MouseDelta();
    static bool HasMobileTouch();
    static engine::Vector2 GetTouchCenterPosition();
    static float ReadPen();
    static float PenPressure();
    static float MouseScrollDelta();
    static bool ScrollWheelDown();
    static bool ScrollWheelUp();
    static bool ShiftPressed();
    static bool CTRLPressed();
    static bool AltPressed();
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    static float GetHorizontal();
    static float GetVertical();
    // (horizontal, vertical), no longer than 1.
    static engine::Vector2 GetDirection();
    static void SetMouseLocked(bool isLocked);
    static bool IsMobile();

    // The InputUtil component that runs the per-frame update: the one already loaded, or
    // a new one on an object that survives scene loads. Scene builders call it.
    static InputUtil* EnsureExists();

    // Every binding back to its defaults and the press state cleared, without touching
    // the preferences store (tests, and a fresh start of the registry).
    static void ResetAll();

private:
    engine::Routine MouseResetRoutine();
    inline static int deviceChangeHandle = 0;
};

}  // namespace game
