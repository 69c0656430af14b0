// Control names and path matching for each device kind.
#include "engine/input/input_device.h"

#include <array>

namespace engine {
namespace {

// Maps between button indexes and control names for the five device kinds, and decides whether a
// control path addresses a given device. ButtonName reads the tables by index, while
// FindButtonIndex and HasNonButtonControl search them by name; keyboard names go through the key
// functions instead. Matching a path takes two independent steps: PathMatchesDevice judges what
// stands before the last slash, PathControlName returns what stands after it. Nothing here keeps
// state, so calls may come in any order.
constexpr std::array<std::string_view, MOUSE_BUTTON_COUNT> MOUSE_BUTTONS = {
    "leftButton", "rightButton", "middleButton", "backButton", "forwardButton"};
constexpr std::array<std::string_view, PEN_BUTTON_COUNT> PEN_BUTTONS = {
    "tip", "barrelButton1", "barrelButton2", "eraser"};
// The position in the list is the button index, so the order must follow GamepadButton:
// "leftTrigger" is entry 21, as LeftTrigger is 21. A list that is too short still compiles and
// leaves empty names at the end.
constexpr std::array<std::string_view, GAMEPAD_BUTTON_COUNT> GAMEPAD_BUTTONS = {
    "buttonSouth", "buttonEast", "buttonWest", "buttonNorth", "select", "start",
    "systemButton", "leftStickPress", "rightStickPress", "leftShoulder", "rightShoulder",
    "dpadUp", "dpadDown", "dpadLeft", "dpadRight", "misc1", "paddle1", "paddle2", "paddle3",
    "paddle4", "touchpadButton", "leftTrigger", "rightTrigger"};
constexpr std::array<std::string_view, TOUCHSCREEN_BUTTON_COUNT> TOUCH_BUTTONS = {"press"};

// The controls in these four lists have no button index. A name belongs either here or in the
// button table of its kind, as with "leftStick" here and "leftStickPress" among the buttons.
constexpr std::array<std::string_view, 3> MOUSE_OTHER = {"position", "delta", "scroll"};
constexpr std::array<std::string_view, 3> PEN_OTHER = {"position", "pressure", "inRange"};
constexpr std::array<std::string_view, 2> TOUCH_OTHER = {"position", "delta"};
constexpr std::array<std::string_view, 2> GAMEPAD_OTHER = {"leftStick", "rightStick"};

template <size_t N>
std::optional<int> IndexOf(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i) {
        if (EqualsIgnoreCase(names[i], name)) return static_cast<int>(i);
    }
    return std::nullopt;
}

template <size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return IndexOf(names, name).has_value();
}

}  // namespace

std::string_view DeviceKindName(InputDeviceKind kind) {
    switch (kind) {
        case InputDeviceKind::Keyboard: return "Keyboard";
        case InputDeviceKind::Mouse: return "Mouse";
        case InputDeviceKind::Pen: return "Pen";
        case InputDeviceKind::Touchscreen: return "Touchscreen";
        case InputDeviceKind::Gamepad: return "Gamepad";
    }
    return "";
}

std::optional<InputDeviceKind> DeviceKindFromName(std::string_view name) {
    // A new kind must be added to this list as well as to DeviceKindName, or its name will not be
    // found.
    for (auto kind : {InputDeviceKind::Keyboard, InputDeviceKind::Mouse, InputDeviceKind::Pen,
                      InputDeviceKind::Touchscreen, InputDeviceKind::Gamepad}) {
        if (EqualsIgnoreCase(DeviceKindName(kind), name)) return kind;
    }
    return std::nullopt;
}

int ButtonCount(InputDeviceKind kind) {
    switch (kind) {
        case InputDeviceKind::Keyboard: return KEY_COUNT;
        case InputDeviceKind::Mouse: return MOUSE_BUTTON_COUNT;
        case InputDeviceKind::Pen: return PEN_BUTTON_COUNT;
        case InputDeviceKind::Touchscreen: return TOUCHSCREEN_BUTTON_COUNT;
        case InputDeviceKind::Gamepad: return GAMEPAD_BUTTON_COUNT;
    }
    return 0;
}

std::string ButtonName(InputDeviceKind kind, int index) {
    // This check keeps the table reads below in bounds, since operator[] on an array does no
    // checking of its own.
    if (index < 0 || index >= ButtonCount(kind)) return {};
    switch (kind) {
        case InputDeviceKind::Keyboard: return KeyControlName(static_cast<Key>(index));
        case InputDeviceKind::Mouse: return std::string(MOUSE_BUTTONS[index]);
        case InputDeviceKind::Pen: return std::string(PEN_BUTTONS[index]);
        case InputDeviceKind::Touchscreen: return std::string(TOUCH_BUTTONS[index]);
        case InputDeviceKind::Gamepad: return std::string(GAMEPAD_BUTTONS[index]);
    }
    return {};
}

std::optional<int> FindButtonIndex(InputDeviceKind kind, std::string_view name) {
    switch (kind) {
        case InputDeviceKind::Keyboard: {
            auto key = KeyFromName(name);
            if (key) return static_cast<int>(*key);
            return std::nullopt;
        }
        case InputDeviceKind::Mouse: return IndexOf(MOUSE_BUTTONS, name);
        case InputDeviceKind::Pen: return IndexOf(PEN_BUTTONS, name);
        case InputDeviceKind::Touchscreen: return IndexOf(TOUCH_BUTTONS, name);
        case InputDeviceKind::Gamepad: return IndexOf(GAMEPAD_BUTTONS, name);
    }
    return std::nullopt;
}

bool HasNonButtonControl(InputDeviceKind kind, std::string_view name) {
    switch (kind) {
        case InputDeviceKind::Keyboard: return false;
        case InputDeviceKind::Mouse: return Contains(MOUSE_OTHER, name);
        case InputDeviceKind::Pen: return Contains(PEN_OTHER, name);
        case InputDeviceKind::Touchscreen: return Contains(TOUCH_OTHER, name);
        case InputDeviceKind::Gamepad: return Contains(GAMEPAD_OTHER, name);
    }
    return false;
}

// The result is a view into the caller's text, so it lives only as long as that text.
// "<Gamepad>/buttonSouth/" gives "buttonSouth", and a path made only of slashes gives an empty
// view.
std::string_view PathControlName(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool PathMatchesDevice(const InputDevice& device, std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return true;  // a bare control name
    // For "/Gamepad1/buttonSouth" the last slash is at 9, so head is "/Gamepad1" and then
    // "Gamepad1". For "/buttonSouth" it ends up empty, which matches every device just as "*"
    // does.
    std::string_view head = path.substr(0, slash);
    while (!head.empty() && head.front() == '/') head.remove_prefix(1);
    if (head.empty() || head == "*") return true;
    // Only one device segment is meaningful; anything deeper is not a path we make.
    if (head.find('/') != std::string_view::npos) return false;
    // The size test keeps size() - 2 from wrapping around. "<Gamepad>" has 9 characters, and the 7
    // inside the brackets are compared with the kind's name.
    if (head.size() >= 2 && head.front() == '<' && head.back() == '>') {
        return EqualsIgnoreCase(head.substr(1, head.size() - 2), DeviceKindName(device.kind));
    }
    return EqualsIgnoreCase(head, device.name);
}

}  // namespace engine
