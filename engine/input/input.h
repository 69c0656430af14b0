// Input: the engine's input state, built only from InputEvents, with press and release
// edges per input frame. The platform backend (InputSystem, over SDL) turns SDL events
// into InputEvents once per frame; tests and replays feed InputEvents directly. Nothing
// here reads SDL's own keyboard or mouse state, so pushed and synthetic events are seen
// exactly like real ones.
//
// Frames: BeginFrame() starts an input frame: it clears this frame's edges and
// movements, ends touches that lifted in the previous frame, then applies the events
// queued with Queue(). Events applied with Apply() land in the current frame. A key
// pressed and released within one frame reads as pressed this frame and released this
// frame, and not as held.
//
// Coordinates: screen pixels, origin at the bottom left of the window, y up.
//
// Devices: a desktop platform starts with a keyboard and a mouse; a pen, touchscreen or
// gamepad appears when the platform reports one or when an event for that kind arrives.
// Main thread only; notifications are delivered on the main thread, inside Apply().
// Depends on the math types, the log and (for the cursor and text input) the platform
// hooks (platform_hooks.h), never on SDL itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/input/input_device.h"
#include "engine/input/input_event.h"
#include "engine/input/key.h"
#include "engine/input/platform_hooks.h"
#include "engine/input/touch.h"
#include "engine/math/vector.h"

namespace engine {

enum class DeviceChange { Added, Removed };

// The IME's composition in progress (empty when none).
struct TextComposition {
    std::string text;
    int cursor = 0;
    int selection = 0;
};

// The pen's state; present() false without a pen.
struct PenReading {
    bool present = false;
    Vector2 position;
    float pressure = 0;  // 0..1
    bool inRange = false;
};

class Input {
public:
    // ---- frames and events ----
    // Starts a new input frame at `time` (seconds; the engine passes real time since start).
    static void BeginFrame(double time);
    // Input frames started so far (0 before the first BeginFrame).
    static uint32_t FrameIndex();
    // Time given to the current frame's BeginFrame.
    static double FrameTime();
    // Applies an event to the current frame at once, then tells the event listeners.
    static void Apply(const InputEvent& event);
    // Holds an event back until the next BeginFrame (synthetic input, replays).
    static void Queue(const InputEvent& event);
    // Every event applied in the current frame, in order (UI text editing walks these to
    // interleave keys and text correctly).
    static const std::vector<InputEvent>& EventsThisFrame();
    // Forgets all devices, state, queued events and subscriptions, puts touch mode, the
    // cursor lock and the screen size (1280 x 720) back to their defaults, and sets the
    // default devices up again (keyboard and mouse unless on a mobile platform). The
    // InputSystem calls it when it starts; tests call it between cases.
    static void Reset();

    // ---- devices ----
    // The list and the pointers below stay valid until the next device change.
    static const std::vector<InputDevice>& Devices();
    static const InputDevice* FindDevice(int id);
    // The first connected device of the kind, or none.
    static const InputDevice* FirstDevice(InputDeviceKind kind);
    static bool HasKeyboard();
    static bool HasMouse();
    static bool HasPen();
    static bool HasTouchscreen();
    // Adds or removes a device and raises the device-change notification; the event
    // listeners see it as a DeviceAdded / DeviceRemoved event naming the device, so a
    // recording can make the same device again. `name` defaults to the kind's name and
    // gets a number when taken ("Gamepad1"). Returns the new device's id.
    static int AddDevice(InputDeviceKind kind, std::string name = {}, std::string product = {});
    static void RemoveDevice(int id);

    // ---- keyboard ----
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    // Committed text typed this frame (UTF-8), and the IME's current composition.
    static const std::string& TextThisFrame();
    static const TextComposition& Composition();
    // Turns the platform's text input (and its IME) on or off; `rect` in screen pixels
    // (bottom-left origin) tells the IME where the edited text is; `kind` what an
    // on-screen keyboard should offer.
    static void StartTextInput(const TextInputKind& kind = {});
    static void StopTextInput();
    static bool IsTextInputActive();
    static void SetTextInputRect(int x, int y, int width, int height);

    // ---- mouse ----
    static Vector2 MousePosition();
    static Vector2 MouseDelta();     // movement this frame, pixels, y up
    static Vector2 MouseScroll();    // scroll this frame, 1 per notch, y positive away from the user
    static bool GetMouseButton(MouseButton button);
    static bool GetMouseButtonDown(MouseButton button);
    static bool GetMouseButtonUp(MouseButton button);
    // Puts every mouse button back to released without a release edge, and clears this
    // frame's movement and scroll. Used when a pen that also drives the system pointer
    // may have left a button reported as held.
    static void ResetMouse();
    // Locks the cursor to the window and hides it (relative mouse mode), or frees it.
    static void SetCursorLocked(bool locked);
    static bool IsCursorLocked();

    // ---- pen ----
    static PenReading Pen();
    static bool GetPenButton(PenButton button);

    // ---- touch ----
    // The touches of the first touchscreen for this frame, in landing order.
    static const std::vector<Touch>& Touches();
    // The touch with that small id this frame, or none.
    static const Touch* FindTouch(int touchId);

    // ---- gamepads ----
    // Axis value of the gamepad `device` (-1: the first gamepad); 0 without one.
    static float GetGamepadAxis(GamepadAxis axis, int device = -1);
    static bool GetGamepadButton(GamepadButton button, int device = -1);

    // ---- any device's buttons ----
    static bool IsPressed(ButtonControl control);
    static bool WasPressedThisFrame(ButtonControl control);
    static bool WasReleasedThisFrame(ButtonControl control);
    // Looks a control path up on one device; nothing unless it names a button there.
    static std::optional<ButtonControl> FindButton(int deviceId, std::string_view path);
    // Every button that the path names, on every connected device.
    static std::vector<ButtonControl> FindButtons(std::string_view path);
    static ControlInfo Describe(ButtonControl control);

    // ---- notifications ----
    // Subscriptions return a handle for Unsubscribe; a callback may unsubscribe itself
    // or others while it runs. Reset() drops them all. A callback that captures an engine
    // object should be subscribed with that object as its owner: it is then skipped and
    // dropped once the owner is destroyed (an owner already gone subscribes nothing and
    // gets 0).
    using AnyButtonCallback = std::function<void(const ControlInfo&)>;
    using DeviceChangeCallback = std::function<void(const InputDevice&, DeviceChange)>;
    using EventCallback = std::function<void(const InputEvent&)>;
    // A button or key went down (auto-repeats excluded), or a stick was pushed past half way.
    static int SubscribeAnyButtonPress(AnyButtonCallback callback);
    // A device was added or removed.
    static int SubscribeDeviceChange(DeviceChangeCallback callback);
    // Every event after it was applied (the recorder listens here).
    static int SubscribeEvents(EventCallback callback);
    static int SubscribeAnyButtonPress(ObjectId owner, AnyButtonCallback callback);
    static int SubscribeDeviceChange(ObjectId owner, DeviceChangeCallback callback);
    static int SubscribeEvents(ObjectId owner, EventCallback callback);
    static void Unsubscribe(int handle);

    // ---- screen and platform ----
    // The window size that positions refer to (the backend keeps it current).
    static void SetScreenSize(int width, int height);
    static Vector2Int ScreenSize();
    // True on Android and iOS builds, or when touch mode is forced (desktop tests, --touch).
    static bool IsMobilePlatform();
    static void SetTouchMode(bool forced);
};

}  // namespace engine
