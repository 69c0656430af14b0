// SDL2 events to engine input events (see the header).
#include "engine/input/input_system.h"

#include <SDL.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/sdl_platform_hooks.h"
#include "engine/input/x11_pen_reader.h"

namespace engine {

// Turns SDL events and X11 pen readings into InputEvents and applies them to the shared Input
// state. PollEvents drives this once per frame: it begins the input frame, refreshes the screen
// size, drains SDL's queue through HandleSdlEvent, then either plays the next replay frame or
// polls the pen. This struct maps SDL's ids for gamepads and touch surfaces to the engine device
// ids that events are stamped with. The screen size and pixelsPerPoint must be current before a
// position is converted, because mouse and finger positions are scaled and flipped with them.
struct InputSystem::SdlDevices {
    struct Gamepad {
        SDL_GameController* controller = nullptr;
        int deviceId = -1;
    };
    // Keyed by SDL's instance id, which button, axis and removal events carry, not by the device
    // index that an added event carries.
    std::map<SDL_JoystickID, Gamepad> gamepads;
    std::map<SDL_TouchID, int> touchDevices;
    // Pen pressure from X11 (see x11_pen_reader.h), tried once the video is up.
    std::unique_ptr<X11PenReader> pen;
    // Engine device id of the pen, or -1 while none is registered.
    int penDevice = -1;
    // Set after the one attempt to open the pen reader, so a failed open is not repeated every
    // frame.
    bool penTried = false;
};

namespace {

struct ScancodeKey {
    SDL_Scancode scancode;
    Key key;
};

// Holds the keys KeyFromScancode cannot reach by arithmetic. Numpad0 is here because SDL numbers
// keypad 0 after keypad 9, outside the 1 to 9 run.
constexpr ScancodeKey SCANCODE_KEYS[] = {
    {SDL_SCANCODE_SPACE, Key::Space}, {SDL_SCANCODE_RETURN, Key::Enter}, {SDL_SCANCODE_TAB, Key::Tab},
    {SDL_SCANCODE_GRAVE, Key::Backquote}, {SDL_SCANCODE_APOSTROPHE, Key::Quote},
    {SDL_SCANCODE_SEMICOLON, Key::Semicolon}, {SDL_SCANCODE_COMMA, Key::Comma},
    {SDL_SCANCODE_PERIOD, Key::Period}, {SDL_SCANCODE_SLASH, Key::Slash},
    {SDL_SCANCODE_BACKSLASH, Key::Backslash}, {SDL_SCANCODE_LEFTBRACKET, Key::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, Key::RightBracket}, {SDL_SCANCODE_MINUS, Key::Minus},
    {SDL_SCANCODE_EQUALS, Key::Equals},
    {SDL_SCANCODE_LSHIFT, Key::LeftShift}, {SDL_SCANCODE_RSHIFT, Key::RightShift},
    {SDL_SCANCODE_LALT, Key::LeftAlt}, {SDL_SCANCODE_RALT, Key::RightAlt},
    {SDL_SCANCODE_LCTRL, Key::LeftCtrl}, {SDL_SCANCODE_RCTRL, Key::RightCtrl},
    {SDL_SCANCODE_LGUI, Key::LeftMeta}, {SDL_SCANCODE_RGUI, Key::RightMeta},
    {SDL_SCANCODE_APPLICATION, Key::ContextMenu}, {SDL_SCANCODE_ESCAPE, Key::Escape},
    {SDL_SCANCODE_LEFT, Key::LeftArrow}, {SDL_SCANCODE_RIGHT, Key::RightArrow},
    {SDL_SCANCODE_UP, Key::UpArrow}, {SDL_SCANCODE_DOWN, Key::DownArrow},
    {SDL_SCANCODE_BACKSPACE, Key::Backspace}, {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
    {SDL_SCANCODE_PAGEUP, Key::PageUp}, {SDL_SCANCODE_HOME, Key::Home}, {SDL_SCANCODE_END, Key::End},
    {SDL_SCANCODE_INSERT, Key::Insert}, {SDL_SCANCODE_DELETE, Key::Delete},
    {SDL_SCANCODE_CAPSLOCK, Key::CapsLock}, {SDL_SCANCODE_NUMLOCKCLEAR, Key::NumLock},
    {SDL_SCANCODE_PRINTSCREEN, Key::PrintScreen}, {SDL_SCANCODE_SCROLLLOCK, Key::ScrollLock},
    {SDL_SCANCODE_PAUSE, Key::Pause}, {SDL_SCANCODE_KP_ENTER, Key::NumpadEnter},
    {SDL_SCANCODE_KP_DIVIDE, Key::NumpadDivide}, {SDL_SCANCODE_KP_MULTIPLY, Key::NumpadMultiply},
    {SDL_SCANCODE_KP_PLUS, Key::NumpadPlus}, {SDL_SCANCODE_KP_MINUS, Key::NumpadMinus},
    {SDL_SCANCODE_KP_PERIOD, Key::NumpadPeriod}, {SDL_SCANCODE_KP_EQUALS, Key::NumpadEquals},
    {SDL_SCANCODE_KP_0, Key::Numpad0},
};

// SDL's game-controller buttons in SDL's order, as the engine's GamepadButton.
constexpr GamepadButton SDL_BUTTONS[] = {
    GamepadButton::South, GamepadButton::East, GamepadButton::West, GamepadButton::North,
    GamepadButton::Select, GamepadButton::System, GamepadButton::Start,
    GamepadButton::LeftStickPress, GamepadButton::RightStickPress, GamepadButton::LeftShoulder,
    GamepadButton::RightShoulder, GamepadButton::DpadUp, GamepadButton::DpadDown,
    GamepadButton::DpadLeft, GamepadButton::DpadRight, GamepadButton::Misc1,
    GamepadButton::Paddle1, GamepadButton::Paddle2, GamepadButton::Paddle3,
    GamepadButton::Paddle4, GamepadButton::TouchpadButton,
};
// SDL's button number indexes the table directly, so an SDL with more or fewer buttons must fail
// to compile rather than read past the end.
static_assert(std::size(SDL_BUTTONS) == SDL_CONTROLLER_BUTTON_MAX);

// Tells which SDL events PollEvents drops during a replay. Quit and window events are not listed,
// so closing and resizing still work then. An input case added to HandleSdlEvent belongs here too,
// or live input would mix into the replay.
bool IsInputEvent(Uint32 type) {
    switch (type) {
        case SDL_KEYDOWN: case SDL_KEYUP: case SDL_TEXTINPUT: case SDL_TEXTEDITING:
        case SDL_TEXTEDITING_EXT: case SDL_MOUSEMOTION: case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: case SDL_MOUSEWHEEL: case SDL_FINGERDOWN: case SDL_FINGERUP:
        case SDL_FINGERMOTION: case SDL_CONTROLLERDEVICEADDED: case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN: case SDL_CONTROLLERBUTTONUP: case SDL_CONTROLLERAXISMOTION:
            return true;
        default:
            return false;
    }
}

// Maps by name because the two numberings need not agree. Returns -1 for a button the engine has
// no name for, and the caller then drops the event.
int MouseButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return static_cast<int>(MouseButton::Left);
        case SDL_BUTTON_RIGHT: return static_cast<int>(MouseButton::Right);
        case SDL_BUTTON_MIDDLE: return static_cast<int>(MouseButton::Middle);
        case SDL_BUTTON_X1: return static_cast<int>(MouseButton::Back);
        case SDL_BUTTON_X2: return static_cast<int>(MouseButton::Forward);
        default: return -1;
    }
}

// Drawable pixels per window point: above 1 on high-density screens, where SDL reports
// the pointer in points but the renderer draws in pixels.
Vector2 pixelsPerPoint{1, 1};

// SDL's window coordinates (points, origin top left, y down) to the engine's screen
// pixels (origin bottom left, y up).
Vector2 FromWindow(float x, float y) {
    // Scale first, then flip against the height in pixels. With a 1440 pixel high screen and a
    // scale of 2, the window point (50, 100) becomes (100, 1440 - 200) = (100, 1240).
    return {x * pixelsPerPoint.x, static_cast<float>(Input::ScreenSize().y) - y * pixelsPerPoint.y};
}

}  // namespace

// Letters, digits 1 to 9, keypad 1 to 9 and F1 to F12 are consecutive in SDL, so each maps by its
// offset from the first: scancode C is A + 2 and gives Key::A + 2. This relies on Key keeping
// those runs consecutive and in the same order. Other scancodes go through the table, and unknown
// ones give Key::None.
Key KeyFromScancode(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (scancode - SDL_SCANCODE_1));
    if (scancode == SDL_SCANCODE_0) return Key::Digit0;
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Numpad1) + (scancode - SDL_SCANCODE_KP_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (scancode - SDL_SCANCODE_F1));
    for (const auto& entry : SCANCODE_KEYS) {
        if (entry.scancode == scancode) return entry.key;
    }
    return Key::None;
}

InputSystem::InputSystem() : sdl(std::make_unique<SdlDevices>()), previousHooks(PlatformHooks::Install(SdlPlatformHooks())) {
    // Gamepads keep reporting while no window has focus (and virtual ones only then).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The two subsystems start independently, and a failure is only logged. Each flag records
    // whether Shutdown has a matching quit to make; without events, PollEvents also skips SDL's
    // queue.
    eventsReady = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    if (!eventsReady) Log::Error(std::string("Input: SDL events unavailable: ") + SDL_GetError());
    controllersReady = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!controllersReady) Log::Warning(std::string("Input: no game controller support: ") + SDL_GetError());
    Input::Reset();
}

InputSystem::~InputSystem() {
    Shutdown();
    // The hooks go back only after Shutdown, so the SDL hooks stay installed while devices close
    // and a recording is saved.
    PlatformHooks::Install(std::move(previousHooks));
}

// Also run by the destructor, so it may run twice: the gamepad map is emptied and the ready flags
// are cleared, which keeps a second run from closing a pad or quitting a subsystem again.
void InputSystem::Shutdown() {
    if (IsRecording() && !recordFile.empty()) {
        // Passes a copy, so the path stays intact even if the member changes during the call.
        std::filesystem::path file = recordFile;
        StopRecordingToFile(file);
    }
    recorder.Stop();
    // Controllers must be closed before their subsystem quits below.
    for (auto& [instance, pad] : sdl->gamepads) SDL_GameControllerClose(pad.controller);
    sdl->gamepads.clear();
    sdl->pen.reset();
    if (controllersReady) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (eventsReady) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    controllersReady = eventsReady = false;
}

// Updates the screen size and the point-to-pixel scale together. Without video or a usable window
// it returns early and the previous values stay in force.
void InputSystem::UpdateScreenSize(SDL_Window* window) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (!textInputChecked) {
        // SDL turns text input on with the video; an IME would then take the keys meant
        // for the game. It stays off until a text field asks for it.
        if (!Input::IsTextInputActive() && SDL_IsTextInputActive()) SDL_StopTextInput();
        textInputChecked = true;
    }
    // With no window given, takes the one with keyboard focus, then the one under the mouse, then
    // the one owning the current GL context, so a size is found even when nothing has focus.
    if (!window) window = SDL_GetKeyboardFocus();
    if (!window) window = SDL_GetMouseFocus();
    if (!window) window = SDL_GL_GetCurrentWindow();
    if (!window) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w <= 0 || h <= 0) return;
    int pw = 0, ph = 0;
    // Only an OpenGL window is asked for its drawable size; otherwise pixels equal points and the
    // scale is 1. A 1280x720 window with a 2560x1440 drawable gives a scale of (2, 2) and a screen
    // size of 2560x1440.
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) SDL_GL_GetDrawableSize(window, &pw, &ph);
    if (pw <= 0 || ph <= 0) {
        pw = w;
        ph = h;
    }
    pixelsPerPoint = {static_cast<float>(pw) / static_cast<float>(w), static_cast<float>(ph) / static_cast<float>(h)};
    Input::SetScreenSize(pw, ph);
}

void InputSystem::PollEvents() {
    // Must come first: the events applied below belong to the frame begun here.
    Input::BeginFrame(Time::unscaledTime());
    // A requested recording starts only here, after the frame began and before its first event, so
    // its frame 0 is a whole frame.
    if (recordPending) {
        recorder.Start(recordStep);
        recordPending = false;
    }
    recorder.NoteFrameDelta(Time::unscaledDeltaTime());
    UpdateScreenSize();
    if (eventsReady) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // Live input is discarded during a replay, but still taken off the queue so that it
            // does not pile up.
            if (replayer && IsInputEvent(event.type)) continue;
            HandleSdlEvent(event);
        }
    }
    if (replayer) {
        replayer->ApplyNextFrame();
        // Finished() turns true in the same call that plays the last frame: with a FrameCount() of
        // 240, quit is set by the 240th poll of the replay.
        if (replayer->Finished() && quitAtReplayEnd) quit = true;
    } else {
        // Runs after the event loop because the pen takes its position from the mouse, which is
        // then up to date for this frame.
        PollPen();
    }
}

// Opens the reader once video is up, keeps the engine's pen device in step with whether a pen is
// present, then sends state and button changes.
void InputSystem::PollPen() {
    if (!sdl->penTried && SDL_WasInit(SDL_INIT_VIDEO)) {
        // Only a real X11 window can have a tablet under it; offscreen and tests have none.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::strcmp(driver, "x11") == 0) {
            sdl->pen = std::make_unique<X11PenReader>();
            if (!sdl->pen->Open()) sdl->pen.reset();
        }
        sdl->penTried = true;
    }
    if (!sdl->pen) return;
    bool changed = sdl->pen->Poll(Time::realtimeSinceStartup());
    // Registers a pen on first sight, or again if Input no longer knows the id. Setting changed
    // makes the new device report its state at once, even if the poll saw no change.
    if (sdl->pen->HasPen() && (sdl->penDevice < 0 || !Input::FindDevice(sdl->penDevice))) {
        sdl->penDevice = Input::AddDevice(InputDeviceKind::Pen, {}, sdl->pen->PenName());
        changed = true;
    } else if (!sdl->pen->HasPen() && sdl->penDevice >= 0) {
        Input::RemoveDevice(sdl->penDevice);
        sdl->penDevice = -1;
        return;
    }
    if (sdl->penDevice < 0) return;
    // The pen moves the system pointer: keep its position with the mouse while in range.
    bool moved = sdl->pen->state().inRange && Input::Pen().position != Input::MousePosition();
    // An idle pen produces no events, which also keeps recordings small.
    if (!changed && !moved) return;
    const auto& s = sdl->pen->state();
    InputEvent state = InputEvent::PenState(Input::MousePosition(), s.pressure, s.inRange);
    state.device = sdl->penDevice;
    Input::Apply(state);
    // Compares with the state Input already holds, so an event is sent only on a press or a
    // release, not on every poll while a button is held.
    auto button = [&](PenButton b, bool held) {
        if (Input::GetPenButton(b) == held) return;
        InputEvent e = held ? InputEvent::PenDown(b) : InputEvent::PenUp(b);
        e.device = sdl->penDevice;
        Input::Apply(e);
    };
    button(PenButton::Barrel1, s.barrel1);
    button(PenButton::Barrel2, s.barrel2);
}

// Creates the touchscreen device the first time a touch id is seen, and again if Input has since
// dropped the device.
int InputSystem::TouchDevice(int64_t touch) {
    auto it = sdl->touchDevices.find(touch);
    if (it != sdl->touchDevices.end() && Input::FindDevice(it->second)) return it->second;
    int id = Input::AddDevice(InputDeviceKind::Touchscreen);
    sdl->touchDevices[touch] = id;
    return id;
}

// Takes a device index, which is only meaningful while handling the added event; from here on the
// pad is known by its instance id.
void InputSystem::OpenGamepad(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Log::Warning(std::string("Input: cannot open game controller: ") + SDL_GetError());
        return;
    }
    SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (sdl->gamepads.count(instance)) {  // already open (SDL reports some pads twice)
        // SDL counts opens of the same controller, so this undoes only the second open and the pad
        // in the map stays usable.
        SDL_GameControllerClose(controller);
        return;
    }
    const char* product = SDL_GameControllerName(controller);
    int id = Input::AddDevice(InputDeviceKind::Gamepad, {}, product ? product : "");
    sdl->gamepads[instance] = SdlDevices::Gamepad{controller, id};
}

// An instance that is not in the map, such as a pad that failed to open, is ignored.
void InputSystem::CloseGamepad(int32_t instance) {
    auto it = sdl->gamepads.find(instance);
    if (it == sdl->gamepads.end()) return;
    SDL_GameControllerClose(it->second.controller);
    Input::RemoveDevice(it->second.deviceId);
    sdl->gamepads.erase(it);
}

void InputSystem::HandleSdlEvent(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_WINDOWEVENT:
            // The size is refreshed at once, so later events in the same poll are converted with
            // the new one.
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED)
                UpdateScreenSize(SDL_GetWindowFromID(ev.window.windowID));
            // Releases that happen while another window has focus never reach us: let go
            // of everything held, with proper release edges, so nothing stays stuck.
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !replayer) ReleaseEverything();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Key key = KeyFromScancode(ev.key.keysym.scancode);
            if (key == Key::None) break;
            Input::Apply(ev.type == SDL_KEYDOWN ? InputEvent::KeyDown(key, ev.key.repeat != 0) : InputEvent::KeyUp(key));
            break;
        }
        case SDL_TEXTINPUT:
            Input::Apply(InputEvent::Text(ev.text.text));
            break;
        case SDL_TEXTEDITING:
            Input::Apply(InputEvent::Editing(ev.edit.text, ev.edit.start, ev.edit.length));
            break;
        case SDL_TEXTEDITING_EXT:
            Input::Apply(InputEvent::Editing(ev.editExt.text ? ev.editExt.text : "", ev.editExt.start, ev.editExt.length));
            // SDL hands over ownership of the long composition text, so it is freed once the event
            // has been applied.
            SDL_free(ev.editExt.text);
            break;
        case SDL_MOUSEMOTION:
            // Touches also arrive as fingers; their mouse copies would count twice.
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            // Movement is scaled like the position but only negated in y, since a difference has
            // no origin: yrel 3 (downwards) at scale 1 becomes -3.
            Input::Apply(InputEvent::MouseMove(FromWindow(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)),
                                               {static_cast<float>(ev.motion.xrel) * pixelsPerPoint.x,
                                                -static_cast<float>(ev.motion.yrel) * pixelsPerPoint.y}));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) break;
            int button = MouseButtonIndex(ev.button.button);
            if (button < 0) break;
            Vector2 at = FromWindow(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            // Moves the pointer to the click position first, so the press or release happens where
            // SDL reported it. The movement is zero, so no extra motion is counted.
            if (at != Input::MousePosition()) Input::Apply(InputEvent::MouseMove(at, {}));
            auto b = static_cast<MouseButton>(button);
            Input::Apply(ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown(b) : InputEvent::MouseUp(b));
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
            // A flipped wheel reports the opposite sign; multiplying by -1 brings both modes to
            // the same direction.
            float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Input::Apply(InputEvent::Wheel({ev.wheel.preciseX * flip, ev.wheel.preciseY * flip}));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // mouse copies of touches
            Vector2Int screen = Input::ScreenSize();
            // SDL gives finger positions as 0 to 1 fractions from the top left, so pixelsPerPoint
            // plays no part. On a 1280x720 screen, (0.25, 0.25) becomes (320, 540).
            Vector2 at{ev.tfinger.x * screen.x, (1.0f - ev.tfinger.y) * screen.y};
            InputEvent e = ev.type == SDL_FINGERDOWN ? InputEvent::TouchDown(ev.tfinger.fingerId, at, ev.tfinger.pressure)
                         : ev.type == SDL_FINGERMOTION ? InputEvent::TouchMove(ev.tfinger.fingerId, at)
                                                       : InputEvent::TouchUp(ev.tfinger.fingerId, at);
            // TouchMove takes no pressure argument, so it is filled in afterwards.
            if (ev.type == SDL_FINGERMOTION) e.pressure = ev.tfinger.pressure;
            e.device = TouchDevice(ev.tfinger.touchId);
            Input::Apply(e);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            OpenGamepad(ev.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Here which is an instance id, whereas in the added event above it is a device index.
            CloseGamepad(ev.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = sdl->gamepads.find(ev.cbutton.which);
            // Skips pads that were not opened and button numbers beyond the table.
            if (it == sdl->gamepads.end() || ev.cbutton.button >= SDL_CONTROLLER_BUTTON_MAX) break;
            GamepadButton b = SDL_BUTTONS[ev.cbutton.button];
            int device = it->second.deviceId;
            Input::Apply(ev.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::GamepadDown(b, device)
                                                             : InputEvent::GamepadUp(b, device));
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = sdl->gamepads.find(ev.caxis.which);
            if (it == sdl->gamepads.end()) break;
            // SDL's range is -32768 to 32767, so the lowest value divides to slightly under -1 and
            // is clamped.
            float v = std::max(-1.0f, ev.caxis.value / 32767.0f);
            GamepadAxis axis;
            switch (ev.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: axis = GamepadAxis::LeftX; break;
                // SDL's stick y grows downwards; negating it makes up positive, as with screen
                // positions. Triggers below are held to 0 to 1 instead.
                case SDL_CONTROLLER_AXIS_LEFTY: axis = GamepadAxis::LeftY; v = -v; break;
                case SDL_CONTROLLER_AXIS_RIGHTX: axis = GamepadAxis::RightX; break;
                case SDL_CONTROLLER_AXIS_RIGHTY: axis = GamepadAxis::RightY; v = -v; break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: axis = GamepadAxis::LeftTrigger; v = std::max(v, 0.0f); break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: axis = GamepadAxis::RightTrigger; v = std::max(v, 0.0f); break;
                // Returns rather than breaks: a break would leave only the inner switch and apply
                // an event with axis unset.
                default: return;
            }
            Input::Apply(InputEvent::GamepadAxisValue(axis, v, it->second.deviceId));
            break;
        }
        default:
            break;
    }
}

}  // namespace engine
