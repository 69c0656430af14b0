// The engine's input state: devices, their buttons with per-frame edges, pointers,
// touches, text, and the notifications. Everything changes only through Apply().
#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <utility>

#include "engine/core/log.h"
#include "engine/input/platform_hooks.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace engine {
namespace {

// Keeps one process-wide input state and answers questions about it. Events enter through Apply,
// either directly or from the queue that BeginFrame drains; an input event finds or makes its
// device, changes it, and is then recorded for the frame and passed to the listeners. Queries read
// that same state and compare stored frame numbers with the current one to find edges. Callbacks
// run in the middle of these changes, so devices are held by pointer, data is copied before it is
// passed on, and subscriptions are looked up again by handle.
constexpr uint32_t NEVER = UINT32_MAX;
// A stick counts as pushed (for the any-button notification) beyond this length.
constexpr float STICK_PRESS_POINT = 0.5f;
// A trigger reads as a held button above this value.
constexpr float TRIGGER_PRESS_POINT = 0.5f;

// Edges are stored as frame numbers, not flags: a button pressed in frame 7 has a down edge while
// the current frame is 7 and none from frame 8 on, without anyone clearing it.
struct ButtonState {
    bool held = false;
    // Starts at NEVER because the frame counter starts at 0; a zero here would read as an edge
    // before the first BeginFrame.
    uint32_t downFrame = NEVER;
    uint32_t upFrame = NEVER;
};

// One struct serves all device kinds, and a kind leaves the fields it has no use for at their
// defaults.
struct DeviceState {
    InputDevice info;
    // Sized once from ButtonCount when the device is made and not resized later, so a ButtonState
    // pointer lasts as long as its device.
    std::vector<ButtonState> buttons;
    Vector2 position;  // mouse, pen
    Vector2 delta;     // mouse
    Vector2 scroll;    // mouse
    float pressure = 0;
    bool inRange = false;
    // Lifted touches stay in here until the next BeginFrame, so check isPressed before treating
    // one as a finger on the screen.
    std::vector<Touch> touches;
    // Not cleared between frames: an axis keeps its last reported value until another event
    // changes it.
    std::array<float, GAMEPAD_AXIS_COUNT> axes{};
};

// A callback and the handle that names it. An unbound one has no owner and counts as live; a bound
// one is live while the registry still resolves its owner.
template <typename F>
struct Subscription {
    int handle;
    F callback;
    ObjectId owner{};
    bool bound = false;
    bool Live() const { return !bound || ObjectRegistry::Resolve(owner); }
};

struct State {
    bool ready = false;
    uint32_t frame = 0;
    double time = 0;
    // Held by pointer so that a device stays put while a notification adds another; a
    // removed one waits in `removed` until the next frame, as callers may still hold it.
    std::vector<std::unique_ptr<DeviceState>> devices;
    std::vector<std::unique_ptr<DeviceState>> removed;
    std::vector<InputDevice> deviceList;  // mirror of devices[i].info for Devices()
    std::vector<InputEvent> queued;
    std::vector<InputEvent> thisFrame;
    std::string text;
    // Unlike `text`, this outlives the frame. It changes on an editing event and is emptied by
    // committed text, StopTextInput or Reset.
    TextComposition composition;
    Vector2Int screen{1280, 720};
    bool touchForced = false;
    bool cursorLocked = false;
    bool textInputActive = false;
    // Counts from 0, which leaves negative ids free to mean "no particular device". On a desktop
    // the default keyboard gets 0 and the mouse 1.
    int nextDeviceId = 0;
    int nextTouchId = 1;
    // Starts at 1 because 0 is what a refused subscription returns.
    int nextHandle = 1;
    std::vector<Subscription<Input::AnyButtonCallback>> anyButton;
    std::vector<Subscription<Input::DeviceChangeCallback>> deviceChange;
    std::vector<Subscription<Input::EventCallback>> eventListeners;
};

// Declared ahead because S() calls it, while its definition needs helpers that themselves call
// S().
void SetUpDefaultDevices();

// The state, with the platform's default devices set up on first use.
State& S() {
    static State state;
    if (!state.ready) {
        // Set before the setup, which comes back through S() to add the devices; the other way
        // round the two would call each other without end.
        state.ready = true;
        SetUpDefaultDevices();
    }
    return state;
}

// Decided by the build alone. Forced touch mode is left out, so a desktop build in that mode still
// starts with its keyboard and mouse.
bool CompiledForMobile() {
#if defined(__ANDROID__) || (defined(__APPLE__) && TARGET_OS_IPHONE)
    return true;
#else
    return false;
#endif
}

DeviceState* FindState(int id) {
    for (auto& d : S().devices) {
        if (d->info.id == id) return d.get();
    }
    return nullptr;
}

// Devices are kept in the order they were added, so this is the longest-connected one of the kind.
// When it is removed, the next in line takes its place in the queries.
DeviceState* FirstState(InputDeviceKind kind) {
    for (auto& d : S().devices) {
        if (d->info.kind == kind) return d.get();
    }
    return nullptr;
}

DeviceState* FindStateByName(std::string_view name) {
    for (auto& d : S().devices) {
        if (d->info.name == name) return d.get();
    }
    return nullptr;
}

// Has to run after a change to `devices` and before the notification, so that a callback calling
// Devices() sees the new list. It invalidates references into the old one.
void RebuildDeviceList() {
    auto& s = S();
    s.deviceList.clear();
    for (auto& d : s.devices) s.deviceList.push_back(d->info);
}

// With "Gamepad" and "Gamepad1" both taken this returns "Gamepad2". The name of a removed device
// is free again at once.
std::string UniqueName(std::string base) {
    if (!FindStateByName(base)) return base;
    for (int n = 1;; ++n) {
        std::string candidate = base + std::to_string(n);
        if (!FindStateByName(candidate)) return candidate;
    }
}

// Runs `call` for every subscription alive at the start, skipping any unsubscribed
// meanwhile or whose owner has gone; subscriptions of destroyed owners are dropped.
template <typename List, typename Call>
void Notify(List& list, Call call) {
    std::erase_if(list, [](auto& sub) { return !sub.Live(); });
    // Handles are collected instead of iterators because a callback may subscribe or unsubscribe,
    // which moves the elements. A subscription added during the run is not in this list and waits
    // for the next notification.
    std::vector<int> handles;
    handles.reserve(list.size());
    for (auto& sub : list) handles.push_back(sub.handle);
    for (int handle : handles) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& sub) { return sub.handle == handle; });
        if (it == list.end() || !it->Live()) continue;
        auto callback = it->callback;  // the list may change while it runs
        call(callback);
    }
}

// The path joins device and control names: "leftStick" on "Gamepad1" becomes
// "/Gamepad1/leftStick".
ControlInfo MakeInfo(const DeviceState& d, ControlKind kind, int index, std::string name) {
    ControlInfo info;
    info.deviceId = d.info.id;
    info.deviceKind = d.info.kind;
    info.kind = kind;
    info.index = index;
    info.name = std::move(name);
    info.path = "/" + d.info.name + "/" + info.name;
    return info;
}

void NotifyButton(const DeviceState& d, int index) {
    ControlKind kind = d.info.kind == InputDeviceKind::Keyboard ? ControlKind::Key : ControlKind::Button;
    ControlInfo info = MakeInfo(d, kind, index, ButtonName(d.info.kind, index));
    Notify(S().anyButton, [&](auto& cb) { cb(info); });
}

// Sets a button held or released, with edges and the any-button notification.
void SetButton(DeviceState& d, int index, bool held) {
    // Indexes from events arrive here unchecked, so this test is what keeps a button the device
    // lacks from touching memory outside the vector.
    if (index < 0 || index >= static_cast<int>(d.buttons.size())) return;
    ButtonState& b = d.buttons[index];
    // Repeated key-downs stop here: they neither renew the edge nor notify again. Apply still
    // announces the event itself to the event listeners.
    if (b.held == held) return;
    b.held = held;
    if (held) {
        // Stamped before the notification, so a callback that asks about this button already sees
        // it held and pressed this frame.
        b.downFrame = S().frame;
        NotifyButton(d, index);
    } else {
        b.upFrame = S().frame;
    }
}

// Adds the device silently; callers that want listeners to know go through AddAndAnnounce.
int AddDeviceState(InputDeviceKind kind, std::string name, std::string product) {
    auto& s = S();
    auto d = std::make_unique<DeviceState>();
    d->info.id = s.nextDeviceId++;
    d->info.kind = kind;
    d->info.name = UniqueName(name.empty() ? std::string(DeviceKindName(kind)) : std::move(name));
    d->info.product = std::move(product);
    d->buttons.resize(ButtonCount(kind));
    int id = d->info.id;
    s.devices.push_back(std::move(d));
    RebuildDeviceList();
    return id;
}

// Recorded before the listeners run, so a listener that reads EventsThisFrame finds the event it
// is being told about.
void Announce(const InputEvent& event) {
    auto& s = S();
    s.thisFrame.push_back(event);
    Notify(s.eventListeners, [&](auto& cb) { cb(event); });
}

// Tells the event listeners first and the device-change subscribers second. The event carries
// name, kind and product because the id alone would not be enough to make the device again.
void AnnounceDevice(const InputDevice& device, DeviceChange change) {
    InputEvent e;
    e.type = change == DeviceChange::Added ? InputEventType::DeviceAdded : InputEventType::DeviceRemoved;
    e.device = device.id;
    e.deviceName = device.name;
    e.deviceKind = device.kind;
    e.product = device.product;
    Announce(e);
    Notify(S().deviceChange, [&](auto& cb) { cb(device, change); });
}

int AddAndAnnounce(InputDeviceKind kind, std::string name, std::string product) {
    int id = AddDeviceState(kind, std::move(name), std::move(product));
    // A copy, because a callback may remove this very device or cause the device list to be
    // rebuilt. The lookup cannot fail here, as no callback has run since the device was added.
    InputDevice copy = FindState(id)->info;
    AnnounceDevice(copy, DeviceChange::Added);
    return id;
}

// The device an event is for: by id, else by name, else the first of its kind; made
// when it names no existing device (synthetic input need not add devices first).
DeviceState* Resolve(const InputEvent& e) {
    InputDeviceKind kind = e.Kind();
    // An explicit id never creates a device. If it is unknown or belongs to another kind, the
    // result is null and Apply drops the event.
    if (e.device >= 0) {
        DeviceState* d = FindState(e.device);
        return d && d->info.kind == kind ? d : nullptr;
    }
    if (!e.deviceName.empty()) {
        DeviceState* d = FindStateByName(e.deviceName);
        // A name held by a device of another kind also drops the event, instead of making a second
        // device under a numbered name.
        if (d) return d->info.kind == kind ? d : nullptr;
        // Looked up again by id after the announcement, since a callback may already have removed
        // the new device; the result can then be null.
        return FindState(AddAndAnnounce(kind, e.deviceName, {}));
    }
    if (DeviceState* d = FirstState(kind)) return d;
    return FindState(AddAndAnnounce(kind, {}, {}));
}

// Requires isPressed because a finger can lift and land again within one frame. The ended touch is
// then still in the list under the same finger id and must not be picked up again.
Touch* FindPressedTouch(DeviceState& d, int64_t finger) {
    for (auto& t : d.touches) {
        if (t.fingerId == finger && t.isPressed) return &t;
    }
    return nullptr;
}

// Button 0 stands for the whole touchscreen: the first finger presses it, a second finger changes
// nothing, and lifting the last one releases it.
void RefreshTouchPress(DeviceState& d) {
    bool any = std::any_of(d.touches.begin(), d.touches.end(), [](const Touch& t) { return t.isPressed; });
    SetButton(d, 0, any);
}

// Marks the touch as ended but leaves it in the list, so queries can still read its final position
// and phase during this frame. `t` must point into d.touches, as the press state is worked out
// from that list.
void EndTouch(DeviceState& d, Touch& t, Vector2 position, bool canceled) {
    t.delta += position - t.position;
    t.position = position;
    t.isPressed = false;
    t.releasedThisFrame = true;
    t.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    // Both times are frame times, so a touch that lands and lifts in one frame lasted 0 seconds.
    // Distance is measured from start to end, not along the path: a finger that wanders off and
    // returns in time still counts as a tap.
    t.tapThisFrame = !canceled && S().time - t.startTime <= TOUCH_TAP_TIME &&
                     Vector2::Distance(t.startPosition, position) <= TOUCH_TAP_RADIUS;
    RefreshTouchPress(d);
}

void ApplyTouch(DeviceState& d, const InputEvent& e) {
    switch (e.type) {
        case InputEventType::TouchDown: {
            if (FindPressedTouch(d, e.finger)) return;  // a repeated landing: keep the first
            Touch t;
            // A new small id for each landing, so the same finger gets a different touchId when it
            // touches again.
            t.touchId = S().nextTouchId++;
            t.fingerId = e.finger;
            t.deviceId = d.info.id;
            t.phase = TouchPhase::Began;
            t.position = t.startPosition = e.position;
            t.pressure = e.pressure;
            t.startTime = S().time;
            t.isPressed = true;
            t.pressedThisFrame = true;
            d.touches.push_back(t);
            RefreshTouchPress(d);
            break;
        }
        case InputEventType::TouchMove: {
            Touch* t = FindPressedTouch(d, e.finger);
            if (!t) return;
            // Adds up over the frame: moves from x = 10 to 14 and then to 20 leave a delta of 4 +
            // 6 = 10.
            t->delta += e.position - t->position;
            t->position = e.position;
            // A move without a positive pressure keeps the last known one.
            if (e.pressure > 0) t->pressure = e.pressure;
            // A touch that moves in its landing frame stays Began, so code watching for that phase
            // does not miss the landing.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            break;
        }
        case InputEventType::TouchUp: {
            Touch* t = FindPressedTouch(d, e.finger);
            if (t) EndTouch(d, *t, e.position, false);
            break;
        }
        case InputEventType::TouchCancel: {
            Touch* t = FindPressedTouch(d, e.finger);
            // Passes the touch's own position, so a cancel adds no movement.
            if (t) EndTouch(d, *t, t->position, true);
            break;
        }
        default: break;
    }
}

void ApplyGamepadAxis(DeviceState& d, int axis, float value) {
    if (axis < 0 || axis >= GAMEPAD_AXIS_COUNT) return;
    auto stickLength = [&](int stick) {
        return Vector2(d.axes[stick * 2], d.axes[stick * 2 + 1]).Magnitude();
    };
    int stick = axis <= static_cast<int>(GamepadAxis::LeftY) ? 0
              : axis <= static_cast<int>(GamepadAxis::RightY) ? 1 : -1;
    // Measured before the new value is stored, because the notification is for crossing the
    // threshold, not for being beyond it.
    float before = stick >= 0 ? stickLength(stick) : 0;
    d.axes[axis] = value;
    if (axis == static_cast<int>(GamepadAxis::LeftTrigger)) {
        // Triggers double as buttons. SetButton ignores an unchanged state, so values of 0.6 and
        // then 0.8 make a single press.
        SetButton(d, static_cast<int>(GamepadButton::LeftTrigger), value > TRIGGER_PRESS_POINT);
    } else if (axis == static_cast<int>(GamepadAxis::RightTrigger)) {
        SetButton(d, static_cast<int>(GamepadButton::RightTrigger), value > TRIGGER_PRESS_POINT);
    } else if (before <= STICK_PRESS_POINT && stickLength(stick) > STICK_PRESS_POINT) {
        ControlInfo info = MakeInfo(d, ControlKind::Stick, stick, stick == 0 ? "leftStick" : "rightStick");
        Notify(S().anyButton, [&](auto& cb) { cb(info); });
    }
}

void RemoveDeviceState(int id) {
    auto& s = S();
    auto it = std::find_if(s.devices.begin(), s.devices.end(), [&](auto& d) { return d->info.id == id; });
    if (it == s.devices.end()) return;
    // Copied for the announcement, since the callbacks run after the entry has left the list.
    InputDevice info = (*it)->info;
    // Moved, not destroyed: a callback may remove a device while SetButton or Apply further up the
    // stack still uses it. The next BeginFrame frees it.
    s.removed.push_back(std::move(*it));
    s.devices.erase(it);
    RebuildDeviceList();
    AnnounceDevice(info, DeviceChange::Removed);
}

// Null covers both an unknown device and an index out of range, which lets the public queries
// answer false for a control whose device was unplugged.
const ButtonState* FindButtonState(ButtonControl c) {
    DeviceState* d = FindState(c.deviceId);
    if (!d || c.index < 0 || c.index >= static_cast<int>(d->buttons.size())) return nullptr;
    return &d->buttons[c.index];
}

// Reads the first keyboard only; keys held on another one are reached through a ButtonControl.
// Indexing by key code relies on ButtonCount covering the valid codes.
const ButtonState* KeyState(Key key) {
    DeviceState* d = FirstState(InputDeviceKind::Keyboard);
    int code = static_cast<int>(key);
    if (!d || !IsValidKeyCode(code)) return nullptr;
    return &d->buttons[code];
}

const ButtonState* MouseState(MouseButton button) {
    DeviceState* d = FirstState(InputDeviceKind::Mouse);
    int index = static_cast<int>(button);
    if (!d || index < 0 || index >= MOUSE_BUTTON_COUNT) return nullptr;
    return &d->buttons[index];
}

// A given id may belong to a device of any kind, so callers still have to check that it is a
// gamepad.
DeviceState* GamepadState(int device) {
    return device >= 0 ? FindState(device) : FirstState(InputDeviceKind::Gamepad);
}

void SetUpDefaultDevices() {
    if (CompiledForMobile()) return;
    AddDeviceState(InputDeviceKind::Keyboard, {}, {});
    AddDeviceState(InputDeviceKind::Mouse, {}, {});
}

}  // namespace

// ---- frames and events ----

void Input::BeginFrame(double time) {
    auto& s = S();
    // This step alone expires the button edges of the previous frame, as their stamps no longer
    // equal the counter.
    ++s.frame;
    s.time = time;
    s.text.clear();
    s.thisFrame.clear();
    s.removed.clear();
    for (auto& dp : s.devices) {
        DeviceState& d = *dp;
        d.delta = {};
        d.scroll = {};
        // These were kept through the frame in which they lifted; that frame is now over.
        std::erase_if(d.touches, [](const Touch& t) {
            return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        });
        for (auto& t : d.touches) {
            t.phase = TouchPhase::Stationary;
            t.delta = {};
            t.pressedThisFrame = t.releasedThisFrame = t.tapThisFrame = false;
        }
    }
    std::vector<InputEvent> queued;
    // Swapped out before applying, so an event that a callback queues meanwhile goes to the
    // following frame and cannot disturb this loop.
    queued.swap(s.queued);
    for (const auto& e : queued) Apply(e);
}

uint32_t Input::FrameIndex() { return S().frame; }
double Input::FrameTime() { return S().time; }

void Input::Apply(const InputEvent& event) {
    auto& s = S();
    // Handled ahead of Resolve, which would take the first device of the kind, or make one, where
    // a new device is wanted.
    if (event.type == InputEventType::DeviceAdded) {
        AddAndAnnounce(event.deviceKind, event.deviceName, event.product);
        return;
    }
    if (event.type == InputEventType::DeviceRemoved) {
        // Removal goes by id or by exact name; without a match it does nothing and announces
        // nothing.
        DeviceState* d = event.device >= 0 ? FindState(event.device) : FindStateByName(event.deviceName);
        if (d) RemoveDeviceState(d->info.id);
        return;
    }
    DeviceState* d = Resolve(event);
    if (!d) return;  // an event for a device that is gone
    // Listeners get a copy naming the device that was really used, even when the event arrived
    // with neither id nor name.
    InputEvent applied = event;
    applied.device = d->info.id;
    applied.deviceName = d->info.name;

    switch (event.type) {
        case InputEventType::KeyDown:
            // Returning here also skips Announce, so a key outside the numbering leaves no trace
            // in the event list.
            if (!IsValidKeyCode(static_cast<int>(event.key))) return;
            SetButton(*d, static_cast<int>(event.key), true);
            break;
        case InputEventType::KeyUp:
            if (!IsValidKeyCode(static_cast<int>(event.key))) return;
            SetButton(*d, static_cast<int>(event.key), false);
            break;
        case InputEventType::TextInput:
            s.text += event.text;
            // Committed text replaces what the IME was composing, so the composition ends here.
            s.composition = {};
            break;
        case InputEventType::TextEditing:
            s.composition = {event.text, event.start, event.length};
            break;
        case InputEventType::MouseMove:
            d->position = event.position;
            // Added from the event's own delta instead of the change in position, so movement
            // counts even when the position stays the same.
            d->delta += event.delta;
            break;
        case InputEventType::MouseButtonDown:
        case InputEventType::MouseButtonUp:
            SetButton(*d, event.button, event.type == InputEventType::MouseButtonDown);
            break;
        case InputEventType::MouseWheel:
            d->scroll += event.delta;
            break;
        case InputEventType::Pen:
            d->position = event.position;
            d->pressure = std::clamp(event.pressure, 0.0f, 1.0f);
            d->inRange = event.inRange;
            // The tip has no button events of its own here: any pressure above 0 holds it. The
            // position is set first, so a press callback reads the point of contact.
            SetButton(*d, static_cast<int>(PenButton::Tip), d->pressure > 0);
            break;
        case InputEventType::PenButtonDown:
        case InputEventType::PenButtonUp:
            if (event.button == static_cast<int>(PenButton::Tip)) return;  // follows the pressure
            SetButton(*d, event.button, event.type == InputEventType::PenButtonDown);
            break;
        case InputEventType::TouchDown:
        case InputEventType::TouchMove:
        case InputEventType::TouchUp:
        case InputEventType::TouchCancel:
            ApplyTouch(*d, event);
            break;
        case InputEventType::GamepadButtonDown:
        case InputEventType::GamepadButtonUp:
            SetButton(*d, event.button, event.type == InputEventType::GamepadButtonDown);
            break;
        case InputEventType::GamepadAxis:
            ApplyGamepadAxis(*d, event.axis, event.value);
            break;
        case InputEventType::DeviceAdded:
        case InputEventType::DeviceRemoved:
            break;
    }
    // Comes after the state change, so listeners that query Input see the result of the event.
    Announce(applied);
}

void Input::Queue(const InputEvent& event) { S().queued.push_back(event); }

const std::vector<InputEvent>& Input::EventsThisFrame() { return S().thisFrame; }

void Input::Reset() {
    State& s = S();
    // Remembered because the next line wipes it, and the platform has to be told only if the
    // cursor was locked.
    bool locked = s.cursorLocked;
    s = State{};
    // Without this, the first S() call inside SetUpDefaultDevices would run the setup as well and
    // leave two keyboards and two mice.
    s.ready = true;
    if (locked) PlatformHooks::SetRelativeMouseMode(false);
    SetUpDefaultDevices();
}

// ---- devices ----

const std::vector<InputDevice>& Input::Devices() { return S().deviceList; }

// Points into the device itself, not into the list that Devices() returns. Once the device is
// removed, the pointer lasts until the next BeginFrame.
const InputDevice* Input::FindDevice(int id) {
    DeviceState* d = FindState(id);
    return d ? &d->info : nullptr;
}

const InputDevice* Input::FirstDevice(InputDeviceKind kind) {
    DeviceState* d = FirstState(kind);
    return d ? &d->info : nullptr;
}

bool Input::HasKeyboard() { return FirstDevice(InputDeviceKind::Keyboard) != nullptr; }
bool Input::HasMouse() { return FirstDevice(InputDeviceKind::Mouse) != nullptr; }
bool Input::HasPen() { return FirstDevice(InputDeviceKind::Pen) != nullptr; }
bool Input::HasTouchscreen() { return FirstDevice(InputDeviceKind::Touchscreen) != nullptr; }

int Input::AddDevice(InputDeviceKind kind, std::string name, std::string product) {
    return AddAndAnnounce(kind, std::move(name), std::move(product));
}

void Input::RemoveDevice(int id) {
    RemoveDeviceState(id);
}

// ---- keyboard ----

bool Input::GetKey(Key key) {
    const ButtonState* b = KeyState(key);
    return b && b->held;
}
bool Input::GetKeyDown(Key key) {
    const ButtonState* b = KeyState(key);
    return b && b->downFrame == S().frame;
}
bool Input::GetKeyUp(Key key) {
    const ButtonState* b = KeyState(key);
    return b && b->upFrame == S().frame;
}

const std::string& Input::TextThisFrame() { return S().text; }
const TextComposition& Input::Composition() { return S().composition; }

void Input::StartTextInput(const TextInputKind& kind) {
    S().textInputActive = true;
    PlatformHooks::StartTextInput(kind);
}
void Input::StopTextInput() {
    S().textInputActive = false;
    // Dropped here because a new frame does not clear it; an unfinished composition would
    // otherwise stay visible after editing stops.
    S().composition = {};
    PlatformHooks::StopTextInput();
}
bool Input::IsTextInputActive() { return S().textInputActive; }

// `y` is the bottom edge of the rect, so the height is subtracted too: on a 720-pixel-high screen,
// y = 100 with height 20 has its top at 720 - 100 - 20 = 600.
void Input::SetTextInputRect(int x, int y, int width, int height) {
    // Engine coordinates grow upwards; the platform's window coordinates grow downwards.
    PlatformHooks::SetTextInputRect(x, S().screen.y - y - height, width, height);
}

// ---- mouse ----

Vector2 Input::MousePosition() {
    DeviceState* d = FirstState(InputDeviceKind::Mouse);
    return d ? d->position : Vector2{};
}
Vector2 Input::MouseDelta() {
    DeviceState* d = FirstState(InputDeviceKind::Mouse);
    return d ? d->delta : Vector2{};
}
Vector2 Input::MouseScroll() {
    DeviceState* d = FirstState(InputDeviceKind::Mouse);
    return d ? d->scroll : Vector2{};
}
bool Input::GetMouseButton(MouseButton button) {
    const ButtonState* b = MouseState(button);
    return b && b->held;
}
bool Input::GetMouseButtonDown(MouseButton button) {
    const ButtonState* b = MouseState(button);
    return b && b->downFrame == S().frame;
}
bool Input::GetMouseButtonUp(MouseButton button) {
    const ButtonState* b = MouseState(button);
    return b && b->upFrame == S().frame;
}

void Input::ResetMouse() {
    for (auto& d : S().devices) {
        if (d->info.kind != InputDeviceKind::Mouse) continue;
        // Also wipes a press edge from this frame. A button-up that arrives later finds the button
        // already released and so makes no release edge. The position is kept.
        for (auto& b : d->buttons) b = ButtonState{};
        d->delta = {};
        d->scroll = {};
    }
}

void Input::SetCursorLocked(bool locked) {
    S().cursorLocked = locked;
    PlatformHooks::SetRelativeMouseMode(locked);
    // Hidden even where relative mode is unsupported (some headless drivers).
    PlatformHooks::ShowCursor(!locked);
}
bool Input::IsCursorLocked() { return S().cursorLocked; }

// ---- pen ----

PenReading Input::Pen() {
    DeviceState* d = FirstState(InputDeviceKind::Pen);
    if (!d) return {};
    return PenReading{true, d->position, d->pressure, d->inRange};
}

bool Input::GetPenButton(PenButton button) {
    DeviceState* d = FirstState(InputDeviceKind::Pen);
    int index = static_cast<int>(button);
    return d && index >= 0 && index < PEN_BUTTON_COUNT && d->buttons[index].held;
}

// ---- touch ----

const std::vector<Touch>& Input::Touches() {
    // An empty list that lives as long as the program, so a reference can be returned when there
    // is no touchscreen.
    static const std::vector<Touch> none;
    DeviceState* d = FirstState(InputDeviceKind::Touchscreen);
    return d ? d->touches : none;
}

const Touch* Input::FindTouch(int touchId) {
    for (const auto& t : Touches()) {
        if (t.touchId == touchId) return &t;
    }
    return nullptr;
}

// ---- gamepads ----

float Input::GetGamepadAxis(GamepadAxis axis, int device) {
    DeviceState* d = GamepadState(device);
    int index = static_cast<int>(axis);
    // The kind is tested because a caller may pass the id of a keyboard or mouse; such a device
    // reads as 0.
    if (!d || d->info.kind != InputDeviceKind::Gamepad || index < 0 || index >= GAMEPAD_AXIS_COUNT) return 0;
    return d->axes[index];
}

bool Input::GetGamepadButton(GamepadButton button, int device) {
    DeviceState* d = GamepadState(device);
    if (!d || d->info.kind != InputDeviceKind::Gamepad) return false;
    // Goes through ButtonControl for the bounds check, so a button value out of range reads as not
    // pressed.
    return IsPressed(ButtonControl{d->info.id, static_cast<int>(button)});
}

// ---- any device's buttons ----

bool Input::IsPressed(ButtonControl control) {
    const ButtonState* b = FindButtonState(control);
    return b && b->held;
}
bool Input::WasPressedThisFrame(ButtonControl control) {
    const ButtonState* b = FindButtonState(control);
    return b && b->downFrame == S().frame;
}
bool Input::WasReleasedThisFrame(ButtonControl control) {
    const ButtonState* b = FindButtonState(control);
    return b && b->upFrame == S().frame;
}

// The path must match the device before its control name is looked up among the buttons of that
// kind. Sticks have no button index, so take an empty result as normal.
std::optional<ButtonControl> Input::FindButton(int deviceId, std::string_view path) {
    DeviceState* d = FindState(deviceId);
    if (!d || !PathMatchesDevice(d->info, path)) return std::nullopt;
    auto index = FindButtonIndex(d->info.kind, PathControlName(path));
    if (!index) return std::nullopt;
    return ButtonControl{deviceId, *index};
}

std::vector<ButtonControl> Input::FindButtons(std::string_view path) {
    std::vector<ButtonControl> found;
    for (const auto& device : Devices()) {
        if (auto b = FindButton(device.id, path)) found.push_back(*b);
    }
    return found;
}

// Gives a default ControlInfo when the device is gone or the index is out of range.
ControlInfo Input::Describe(ButtonControl control) {
    DeviceState* d = FindState(control.deviceId);
    if (!d || control.index < 0 || control.index >= static_cast<int>(d->buttons.size())) return {};
    ControlKind kind = d->info.kind == InputDeviceKind::Keyboard ? ControlKind::Key : ControlKind::Button;
    return MakeInfo(*d, kind, control.index, ButtonName(d->info.kind, control.index));
}

// ---- notifications ----

namespace {
// Adds to `list`; bound subscriptions of owners that are gone are dropped on the way, so
// a list that is rarely notified does not keep them.
template <typename List, typename F>
int AddSubscription(List& list, F callback, ObjectId owner, bool bound) {
    if (bound && !ObjectRegistry::Resolve(owner)) return 0;
    // May run inside a notification on the same list, which is fine because Notify holds handles
    // and not positions.
    std::erase_if(list, [](auto& sub) { return !sub.Live(); });
    int handle = S().nextHandle++;
    list.push_back({handle, std::move(callback), owner, bound});
    return handle;
}
}  // namespace

int Input::SubscribeAnyButtonPress(AnyButtonCallback callback) {
    return AddSubscription(S().anyButton, std::move(callback), ObjectId{}, false);
}
int Input::SubscribeDeviceChange(DeviceChangeCallback callback) {
    return AddSubscription(S().deviceChange, std::move(callback), ObjectId{}, false);
}
int Input::SubscribeEvents(EventCallback callback) {
    return AddSubscription(S().eventListeners, std::move(callback), ObjectId{}, false);
}
int Input::SubscribeAnyButtonPress(ObjectId owner, AnyButtonCallback callback) {
    return AddSubscription(S().anyButton, std::move(callback), owner, true);
}
int Input::SubscribeDeviceChange(ObjectId owner, DeviceChangeCallback callback) {
    return AddSubscription(S().deviceChange, std::move(callback), owner, true);
}
int Input::SubscribeEvents(ObjectId owner, EventCallback callback) {
    return AddSubscription(S().eventListeners, std::move(callback), owner, true);
}
// One counter numbers all three lists, so a handle matches in one of them at most, and an unknown
// handle or 0 removes nothing.
void Input::Unsubscribe(int handle) {
    auto& s = S();
    auto drop = [&](auto& list) { std::erase_if(list, [&](auto& sub) { return sub.handle == handle; }); };
    drop(s.anyButton);
    drop(s.deviceChange);
    drop(s.eventListeners);
}

// ---- screen and platform ----

void Input::SetScreenSize(int width, int height) {
    // Negative sizes become 0.
    S().screen = {std::max(width, 0), std::max(height, 0)};
}
Vector2Int Input::ScreenSize() { return S().screen; }

bool Input::IsMobilePlatform() { return CompiledForMobile() || S().touchForced; }
void Input::SetTouchMode(bool forced) { S().touchForced = forced; }

}  // namespace engine
