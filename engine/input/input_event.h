// InputEvent: one thing that happened on an input device, in the engine's own terms.
// Platform events (SDL), synthetic input from tests and replayed recordings all become
// InputEvents, and only InputEvents change the engine's input state, so all three take
// exactly the same path. Positions are in screen pixels with the origin at the bottom
// left and y up (a platform backend flips its y); movements use the same axes.
// Depends only on the math types and the device descriptions.
#pragma once

#include <cstdint>
#include <string>

#include "engine/input/input_device.h"
#include "engine/input/key.h"
#include "engine/math/vector.h"

namespace engine {

enum class InputEventType {
    KeyDown,           // key; repeat set for auto-repeats (no new press edge)
    KeyUp,             // key
    TextInput,         // text: committed UTF-8 text
    TextEditing,       // text: the IME's composition; start/length: its cursor and selection
    MouseMove,         // position (absolute) and delta (movement, also in relative mode)
    MouseButtonDown,   // button (MouseButton index)
    MouseButtonUp,
    MouseWheel,        // delta: x and y scroll, y positive away from the user, 1 per notch
    Pen,               // position, pressure (0..1), inRange
    PenButtonDown,     // button (PenButton index other than Tip)
    PenButtonUp,
    TouchDown,         // finger, position, pressure
    TouchMove,         // finger, position
    TouchUp,           // finger, position
    TouchCancel,       // finger: the touch ends without a tap
    GamepadButtonDown, // button (GamepadButton index)
    GamepadButtonUp,
    GamepadAxis,       // axis (GamepadAxis index), value
    DeviceAdded,       // deviceKind, deviceName, product
    DeviceRemoved,     // device (or deviceName)
};

struct InputEvent {
    InputEventType type = InputEventType::KeyDown;
    // Target device. -1 means: by deviceName if it is set, else the first device of the
    // event's kind (made on the spot if there is none), which is what synthetic input
    // usually wants.
    int device = -1;
    std::string deviceName;
    InputDeviceKind deviceKind = InputDeviceKind::Keyboard;  // DeviceAdded only
    std::string product;                                     // DeviceAdded only

    Key key = Key::None;
    bool repeat = false;
    int button = 0;
    int axis = 0;
    float value = 0;
    Vector2 position;
    Vector2 delta;
    float pressure = 0;
    bool inRange = false;
    int64_t finger = 0;  // the platform's finger id; touches get their own small ids
    std::string text;
    int start = 0;
    int length = 0;

    // The device kind this event belongs to (deviceKind for DeviceAdded).
    InputDeviceKind Kind() const;

    static InputEvent KeyDown(Key key, bool repeat = false);
    static InputEvent KeyUp(Key key);
    static InputEvent Text(std::string utf8);
    static InputEvent Editing(std::string utf8, int cursor, int selection);
    static InputEvent MouseMove(Vector2 position, Vector2 delta);
    static InputEvent MouseDown(MouseButton button);
    static InputEvent MouseUp(MouseButton button);
    static InputEvent Wheel(Vector2 scroll);
    static InputEvent PenState(Vector2 position, float pressure, bool inRange);
    static InputEvent PenDown(PenButton button);
    static InputEvent PenUp(PenButton button);
    static InputEvent TouchDown(int64_t finger, Vector2 position, float pressure = 1);
    static InputEvent TouchMove(int64_t finger, Vector2 position);
    static InputEvent TouchUp(int64_t finger, Vector2 position);
    static InputEvent TouchCancel(int64_t finger);
    static InputEvent GamepadDown(GamepadButton button, int device = -1);
    static InputEvent GamepadUp(GamepadButton button, int device = -1);
    static InputEvent GamepadAxisValue(GamepadAxis axis, float value, int device = -1);
    static InputEvent Added(InputDeviceKind kind, std::string name = {}, std::string product = {});
    static InputEvent Removed(int device);
};

}  // namespace engine
