// What the input layer knows about devices and their controls: the device kinds, the
// named controls each kind has, control paths, and ButtonControl, a small value that
// names one button of one connected device and stays safe to hold after that device is
// gone (it then reads as not pressed). Depends only on the key numbering.
//
// Control paths are "/" separated. The last segment is the control's name; an optional
// segment before it names the device, either by layout in angle brackets
// ("<Gamepad>/buttonSouth", any gamepad) or by device name ("/Gamepad1/buttonSouth").
// A bare name ("buttonSouth") matches that control on every device that has one.
// Names compare without regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key.h"

namespace engine {

enum class InputDeviceKind { Keyboard, Mouse, Pen, Touchscreen, Gamepad };

// "Keyboard", "Mouse", "Pen", "Touchscreen", "Gamepad": the layout name used in paths.
std::string_view DeviceKindName(InputDeviceKind kind);
std::optional<InputDeviceKind> DeviceKindFromName(std::string_view name);

enum class ControlKind {
    Key,     // a keyboard key (button-like; index = key code)
    Button,  // any other pressable control (index = the device's button index)
    Axis,    // one value (a trigger's analogue value, the pen's pressure)
    Stick,   // two values (a gamepad stick)
    Vector,  // positions and movements (pointer position, delta, scroll)
};

// Mouse buttons by index.
enum class MouseButton : int { Left = 0, Right = 1, Middle = 2, Back = 3, Forward = 4 };
constexpr int MOUSE_BUTTON_COUNT = 5;

// Pen buttons by index. The tip reads as held while the pressure is above zero.
enum class PenButton : int { Tip = 0, Barrel1 = 1, Barrel2 = 2, Eraser = 3 };
constexpr int PEN_BUTTON_COUNT = 4;

// Gamepad buttons by index, named by position (south is A on most pads). The triggers
// also act as buttons, held while their analogue value is above half way.
enum class GamepadButton : int {
    South, East, West, North, Select, Start, System, LeftStickPress, RightStickPress,
    LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight, Misc1,
    Paddle1, Paddle2, Paddle3, Paddle4, TouchpadButton, LeftTrigger, RightTrigger,
};
constexpr int GAMEPAD_BUTTON_COUNT = 23;

// Gamepad analogue axes. Sticks are -1..1 with up and right positive; triggers 0..1.
enum class GamepadAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
constexpr int GAMEPAD_AXIS_COUNT = 6;

// The touchscreen has one button, "press", held while any touch is down.
constexpr int TOUCHSCREEN_BUTTON_COUNT = 1;

// A connected device as the input layer sees it.
struct InputDevice {
    int id = -1;            // unique for the run; never reused
    InputDeviceKind kind = InputDeviceKind::Keyboard;
    std::string name;       // "Keyboard", "Mouse", "Gamepad", "Gamepad1" (second gamepad) ...
    std::string product;    // the platform's product name, when known
};

// Number of button-type controls (keys included) on a device of the kind.
int ButtonCount(InputDeviceKind kind);
// The name of button `index` on a device of the kind: "leftButton", "buttonSouth",
// "tip", "press", or the key's control name ("space"); empty when out of range.
std::string ButtonName(InputDeviceKind kind, int index);
// The button index of control `name` on a device of the kind, if it is a button there.
std::optional<int> FindButtonIndex(InputDeviceKind kind, std::string_view name);
// True when a control named `name` exists on the kind but is not a button (a stick, the
// pointer position ...). Used to tell "no such control" from "not a button".
bool HasNonButtonControl(InputDeviceKind kind, std::string_view name);

// True when `path` can name a control of `device` (its device segment, if any, matches
// the device's layout or name). The control segment is not checked.
bool PathMatchesDevice(const InputDevice& device, std::string_view path);
// The last segment of a control path ("buttonSouth" of "<Gamepad>/buttonSouth").
std::string_view PathControlName(std::string_view path);

// One button-type control of one device. Default-constructed, it names nothing.
struct ButtonControl {
    int deviceId = -1;
    int index = -1;
    bool operator==(const ButtonControl&) const = default;
    bool IsValid() const { return deviceId >= 0 && index >= 0; }
};

// A control as reported by the any-button-press notification.
struct ControlInfo {
    int deviceId = -1;
    InputDeviceKind deviceKind = InputDeviceKind::Keyboard;
    ControlKind kind = ControlKind::Button;
    int index = -1;         // key code for keys, button index for buttons, stick index for sticks
    std::string name;       // "e", "leftButton", "buttonSouth", "leftStick"
    std::string path;       // "/Keyboard/e", "/Mouse/rightButton", "/Gamepad/buttonSouth"
    bool IsKey() const { return kind == ControlKind::Key; }
    bool IsButton() const { return kind == ControlKind::Key || kind == ControlKind::Button; }
    Key key() const { return kind == ControlKind::Key ? static_cast<Key>(index) : Key::None; }
    ButtonControl button() const { return IsButton() ? ButtonControl{deviceId, index} : ButtonControl{}; }
};

}  // namespace engine
