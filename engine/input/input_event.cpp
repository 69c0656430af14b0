// Constructors of the common InputEvents.
#include "engine/input/input_event.h"

#include <utility>

namespace engine {

// Builds input events of each type and tells which device kind an event belongs to. All factories
// start from Make, which sets the type on an otherwise default event, and then fill in just the
// fields that type uses. Several fields are shared between types, so a reader must look at type
// before it reads button, delta or position. Kind() derives the device kind from the type alone,
// except for device events, which carry it in deviceKind.
InputDeviceKind InputEvent::Kind() const {
    switch (type) {
        case InputEventType::KeyDown:
        case InputEventType::KeyUp:
        case InputEventType::TextInput:
        case InputEventType::TextEditing: return InputDeviceKind::Keyboard;
        case InputEventType::MouseMove:
        case InputEventType::MouseButtonDown:
        case InputEventType::MouseButtonUp:
        case InputEventType::MouseWheel: return InputDeviceKind::Mouse;
        case InputEventType::Pen:
        case InputEventType::PenButtonDown:
        case InputEventType::PenButtonUp: return InputDeviceKind::Pen;
        case InputEventType::TouchDown:
        case InputEventType::TouchMove:
        case InputEventType::TouchUp:
        case InputEventType::TouchCancel: return InputDeviceKind::Touchscreen;
        case InputEventType::GamepadButtonDown:
        case InputEventType::GamepadButtonUp:
        case InputEventType::GamepadAxis: return InputDeviceKind::Gamepad;
        // deviceKind is set by Added() but not by Removed(), where it keeps its default of
        // Keyboard. For a removal, identify the device by its id or name and not by this result.
        case InputEventType::DeviceAdded:
        case InputEventType::DeviceRemoved: return deviceKind;
    }
    return deviceKind;
}

namespace {
// Fields a factory does not touch keep their defaults. Above all, device stays -1 and deviceName
// empty, so the event goes to the first device of its kind.
InputEvent Make(InputEventType type) {
    InputEvent e;
    e.type = type;
    return e;
}
}  // namespace

InputEvent InputEvent::KeyDown(Key key, bool repeat) {
    InputEvent e = Make(InputEventType::KeyDown);
    e.key = key;
    // A repeat has the same type as a first press; this flag is all that tells them apart.
    e.repeat = repeat;
    return e;
}
InputEvent InputEvent::KeyUp(Key key) {
    InputEvent e = Make(InputEventType::KeyUp);
    e.key = key;
    return e;
}
InputEvent InputEvent::Text(std::string utf8) {
    InputEvent e = Make(InputEventType::TextInput);
    e.text = std::move(utf8);
    return e;
}
InputEvent InputEvent::Editing(std::string utf8, int cursor, int selection) {
    InputEvent e = Make(InputEventType::TextEditing);
    e.text = std::move(utf8);
    e.start = cursor;
    e.length = selection;
    return e;
}
InputEvent InputEvent::MouseMove(Vector2 position, Vector2 delta) {
    InputEvent e = Make(InputEventType::MouseMove);
    e.position = position;
    e.delta = delta;
    return e;
}
InputEvent InputEvent::MouseDown(MouseButton button) {
    InputEvent e = Make(InputEventType::MouseButtonDown);
    // The index is stored as a plain int because mouse, pen and gamepad events share this field.
    // Index 1 is Right for a mouse but East for a gamepad.
    e.button = static_cast<int>(button);
    return e;
}
InputEvent InputEvent::MouseUp(MouseButton button) {
    InputEvent e = Make(InputEventType::MouseButtonUp);
    e.button = static_cast<int>(button);
    return e;
}
InputEvent InputEvent::Wheel(Vector2 scroll) {
    InputEvent e = Make(InputEventType::MouseWheel);
    // The scroll amount travels in delta, the field that holds the pointer's movement in
    // MouseMove.
    e.delta = scroll;
    return e;
}
InputEvent InputEvent::PenState(Vector2 position, float pressure, bool inRange) {
    InputEvent e = Make(InputEventType::Pen);
    e.position = position;
    e.pressure = pressure;
    e.inRange = inRange;
    return e;
}
InputEvent InputEvent::PenDown(PenButton button) {
    InputEvent e = Make(InputEventType::PenButtonDown);
    e.button = static_cast<int>(button);
    return e;
}
InputEvent InputEvent::PenUp(PenButton button) {
    InputEvent e = Make(InputEventType::PenButtonUp);
    e.button = static_cast<int>(button);
    return e;
}
InputEvent InputEvent::TouchDown(int64_t finger, Vector2 position, float pressure) {
    InputEvent e = Make(InputEventType::TouchDown);
    e.finger = finger;
    e.position = position;
    e.pressure = pressure;
    return e;
}
InputEvent InputEvent::TouchMove(int64_t finger, Vector2 position) {
    InputEvent e = Make(InputEventType::TouchMove);
    e.finger = finger;
    e.position = position;
    return e;
}
InputEvent InputEvent::TouchUp(int64_t finger, Vector2 position) {
    InputEvent e = Make(InputEventType::TouchUp);
    e.finger = finger;
    e.position = position;
    return e;
}
// A cancel carries no position, so the event's position stays at its default and should not be
// read as where the touch ended.
InputEvent InputEvent::TouchCancel(int64_t finger) {
    InputEvent e = Make(InputEventType::TouchCancel);
    e.finger = finger;
    return e;
}
InputEvent InputEvent::GamepadDown(GamepadButton button, int device) {
    InputEvent e = Make(InputEventType::GamepadButtonDown);
    e.button = static_cast<int>(button);
    // An id given here picks one gamepad; the default of -1 leaves the choice to deviceName or to
    // the first gamepad.
    e.device = device;
    return e;
}
InputEvent InputEvent::GamepadUp(GamepadButton button, int device) {
    InputEvent e = Make(InputEventType::GamepadButtonUp);
    e.button = static_cast<int>(button);
    e.device = device;
    return e;
}
InputEvent InputEvent::GamepadAxisValue(GamepadAxis axis, float value, int device) {
    InputEvent e = Make(InputEventType::GamepadAxis);
    e.axis = static_cast<int>(axis);
    e.value = value;
    e.device = device;
    return e;
}
InputEvent InputEvent::Added(InputDeviceKind kind, std::string name, std::string product) {
    InputEvent e = Make(InputEventType::DeviceAdded);
    e.deviceKind = kind;
    e.deviceName = std::move(name);
    e.product = std::move(product);
    return e;
}
// With -1 as the id, the caller has to set deviceName afterwards to say which device is meant, as
// the recording parser does.
InputEvent InputEvent::Removed(int device) {
    InputEvent e = Make(InputEventType::DeviceRemoved);
    e.device = device;
    return e;
}

}  // namespace engine
