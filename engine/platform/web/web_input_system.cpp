// InputSystem in the browser: html5.h callbacks for the keyboard, the mouse (with pointer
// lock), touch, focus and the page becoming hidden, and the page's pointer events for a
// pen's real pressure (html5.h has no pointer events, so a small listener on the canvas
// calls back into WebInputPen). Callbacks run between frames, from the browser's event
// loop, so each one queues InputEvents and PollEvents applies the queue in the frame's
// input stage: press and release edges land in frames exactly as on the desktop. Replays
// and recordings are shared with the desktop backend (input_system_shared.cpp).
// Positions: the browser reports CSS pixels from the canvas's top left; the engine wants
// drawable pixels from the bottom left.
// Text input: while a field is edited the page focuses a hidden <input> (a password input
// for masked fields, no autocorrection or capitals, the field's return key), which is what
// opens a phone's on-screen keyboard and gives a desktop IME somewhere to compose. Physical
// keys still arrive as key events; what only the input element hears (a phone keyboard's
// text and deletions, an IME's composition and its committed text) comes back through
// WebInputText, WebInputComposition and WebInputEditingKey. The input keeps one placeholder
// character, so a phone's backspace on an "empty" field still deletes.
// Depends on emscripten's html5.h, the input state and the platform hooks; no SDL.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/dom_key_code.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"

namespace engine {

namespace {

// The web backend's state: what arrived since the last frame, and the touch and pen
// devices it made.
struct WebInputState {
    std::vector<InputEvent> queued;
    bool releaseAll = false;
    int touchDevice = -1;
    int penDevice = -1;
    bool penPressed = false;
    std::string clipboard;
};

constexpr const char* CANVAS = "#canvas";
WebInputState* g_live = nullptr;

Vector2 PixelsPerCssPixel() {
    double cssW = 0, cssH = 0;
    int w = 0, h = 0;
    emscripten_get_element_css_size(CANVAS, &cssW, &cssH);
    emscripten_get_canvas_element_size(CANVAS, &w, &h);
    if (cssW <= 0 || cssH <= 0) return {1, 1};
    return {static_cast<float>(w / cssW), static_cast<float>(h / cssH)};
}

// Canvas CSS coordinates (origin top left, y down) to the engine's screen pixels.
Vector2 FromCanvas(double x, double y) {
    Vector2 scale = PixelsPerCssPixel();
    return {static_cast<float>(x) * scale.x, static_cast<float>(Input::ScreenSize().y) - static_cast<float>(y) * scale.y};
}

void Queue(InputEvent e) {
    if (g_live) g_live->queued.push_back(std::move(e));
}

// One code point of UTF-8, as KeyboardEvent.key spells a printable key.
bool IsOneCharacter(const char* key) {
    size_t n = std::strlen(key);
    if (n == 0 || n > 4) return false;
    unsigned char c = static_cast<unsigned char>(key[0]);
    size_t want = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    return want == n;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    Key key = KeyFromDomCode(e->code);
    if (key == Key::None) key = KeyFromDomEditingKey(e->key);
    // An IME at work or a phone keyboard without key names ("Process", "Unidentified"):
    // the text input element hears what it means, so the browser must keep it.
    if (key == Key::None && !IsOneCharacter(e->key)) return EM_FALSE;
    const bool shortcut = e->ctrlKey || e->metaKey;
    if (key != Key::None) {
        Queue(type == EMSCRIPTEN_EVENT_KEYDOWN ? InputEvent::KeyDown(key, e->repeat != 0) : InputEvent::KeyUp(key));
    }
    if (type == EMSCRIPTEN_EVENT_KEYDOWN && !shortcut && IsOneCharacter(e->key)) Queue(InputEvent::Text(e->key));
    // The browser keeps its own shortcuts (reload, tabs, developer tools, full screen).
    const bool browserKey = shortcut || (key >= Key::F1 && key <= Key::F12);
    return browserKey ? EM_FALSE : EM_TRUE;
}

int MouseButtonIndex(unsigned short domButton) {
    switch (domButton) {
        case 0: return static_cast<int>(MouseButton::Left);
        case 1: return static_cast<int>(MouseButton::Middle);
        case 2: return static_cast<int>(MouseButton::Right);
        case 3: return static_cast<int>(MouseButton::Back);
        case 4: return static_cast<int>(MouseButton::Forward);
        default: return -1;
    }
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    // Moves and releases are heard on the document, whose coordinates are the page's: the
    // page keeps the canvas at its top left (shell.html), so client coordinates are the
    // canvas's for every listener alike.
    Vector2 at = FromCanvas(e->clientX, e->clientY);
    Vector2 scale = PixelsPerCssPixel();
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        Queue(InputEvent::MouseMove(at, {static_cast<float>(e->movementX) * scale.x, -static_cast<float>(e->movementY) * scale.y}));
        return EM_FALSE;
    }
    int button = MouseButtonIndex(e->button);
    if (button < 0) return EM_FALSE;
    Queue(InputEvent::MouseMove(at, {}));
    auto b = static_cast<MouseButton>(button);
    Queue(type == EMSCRIPTEN_EVENT_MOUSEDOWN ? InputEvent::MouseDown(b) : InputEvent::MouseUp(b));
    return EM_TRUE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
    // One notch is about 100 pixels or 3 lines in browsers; pages count as 1.
    double per = e->deltaMode == DOM_DELTA_PIXEL ? 100.0 : e->deltaMode == DOM_DELTA_LINE ? 3.0 : 1.0;
    Queue(InputEvent::Wheel({static_cast<float>(e->deltaX / per), static_cast<float>(-e->deltaY / per)}));
    return EM_TRUE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    if (!g_live) return EM_FALSE;
    if (g_live->touchDevice < 0 || !Input::FindDevice(g_live->touchDevice))
        g_live->touchDevice = Input::AddDevice(InputDeviceKind::Touchscreen);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        Vector2 at = FromCanvas(t.targetX, t.targetY);
        InputEvent ev = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? InputEvent::TouchDown(t.identifier, at)
                      : type == EMSCRIPTEN_EVENT_TOUCHMOVE   ? InputEvent::TouchMove(t.identifier, at)
                      : type == EMSCRIPTEN_EVENT_TOUCHEND    ? InputEvent::TouchUp(t.identifier, at)
                                                             : InputEvent::TouchCancel(t.identifier);
        ev.device = g_live->touchDevice;
        Queue(ev);
    }
    // Keeps the browser from scrolling, zooming and making mouse copies of the touches.
    return EM_TRUE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
    // Releases that happen elsewhere never reach the page: let go of everything held.
    if (g_live) g_live->releaseAll = true;
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden && g_live) g_live->releaseAll = true;
    return EM_FALSE;
}

PlatformHooks WebPlatformHooks() {
    PlatformHooks hooks;
    // The browser's clipboard is asynchronous and asks permission to read: copying goes to
    // it and to a copy kept here, and pasting reads the copy (what the game copied).
    hooks.clipboardGet = [] { return g_live ? g_live->clipboard : std::string(); };
    hooks.clipboardSet = [](const std::string& text) {
        if (g_live) g_live->clipboard = text;
        EM_ASM({ if (navigator.clipboard) navigator.clipboard.writeText(UTF8ToString($0)).catch(function() {}); },
               text.c_str());
    };
    hooks.textInputStart = [](const TextInputKind& kind) {
        const char* enter = kind.returnKey == TextInputKind::Return::Next ? "next"
                          : kind.returnKey == TextInputKind::Return::Go   ? "go"
                                                                          : "done";
        EM_ASM({ if (Module.overpaintTextInput) Module.overpaintTextInput.start($0, $1, UTF8ToString($2)); },
               kind.masked, kind.digits, enter);
    };
    hooks.textInputStop = [] {
        EM_ASM({ if (Module.overpaintTextInput) Module.overpaintTextInput.stop(); });
    };
    hooks.textInputRect = [](int x, int y, int width, int height) {
        // Window pixels (origin top left) to the page's CSS pixels.
        Vector2 scale = PixelsPerCssPixel();
        EM_ASM({ if (Module.overpaintTextInput) Module.overpaintTextInput.place($0, $1, $2, $3); },
               x / scale.x, y / scale.y, width / scale.x, height / scale.y);
    };
    hooks.relativeMouse = [](bool on) {
        // The browser grants the lock only inside a user gesture: deferred to the next one.
        if (on) emscripten_request_pointerlock(CANVAS, 1);
        else emscripten_exit_pointerlock();
    };
    hooks.cursorVisible = [](bool visible) {
        EM_ASM({ var c = document.getElementById("canvas"); if (c) c.style.cursor = $0 ? "default" : "none"; }, visible);
    };
    return hooks;
}

}  // namespace

struct InputSystem::SdlDevices : WebInputState {};

// Pen samples from the page's pointer listener: position in canvas CSS pixels, pressure
// 0..1, whether the pen is over the canvas, and the barrel and eraser buttons as the
// PointerEvent.buttons mask.
extern "C" EMSCRIPTEN_KEEPALIVE void WebInputPen(double x, double y, double pressure, int inRange, int buttons) {
    if (!g_live) return;
    if (g_live->penDevice < 0 || !Input::FindDevice(g_live->penDevice))
        g_live->penDevice = Input::AddDevice(InputDeviceKind::Pen, {}, "Browser pen");
    Queue(InputEvent::MouseMove(FromCanvas(x, y), {}));
    // The listener keeps the browser from making mouse copies of the pen (so a stroke is
    // not painted twice): the pen's touching the screen is the left button here, as the
    // desktop's pen drives the system pointer, so its taps press buttons.
    const bool pressed = inRange != 0 && pressure > 0;
    if (pressed != g_live->penPressed) {
        g_live->penPressed = pressed;
        Queue(pressed ? InputEvent::MouseDown(MouseButton::Left) : InputEvent::MouseUp(MouseButton::Left));
    }
    InputEvent state = InputEvent::PenState(FromCanvas(x, y), static_cast<float>(pressure), inRange != 0);
    state.device = g_live->penDevice;
    Queue(state);
    InputEvent barrel = (buttons & 2) ? InputEvent::PenDown(PenButton::Barrel1) : InputEvent::PenUp(PenButton::Barrel1);
    barrel.device = g_live->penDevice;
    Queue(barrel);
    InputEvent eraser = (buttons & 32) ? InputEvent::PenDown(PenButton::Eraser) : InputEvent::PenUp(PenButton::Eraser);
    eraser.device = g_live->penDevice;
    Queue(eraser);
}

// Committed text from the text input element (a phone keyboard's, an IME's).
extern "C" EMSCRIPTEN_KEEPALIVE void WebInputText(const char* utf8) {
    if (utf8 && *utf8) Queue(InputEvent::Text(utf8));
}

// The IME's composition so far, its caret at `cursor` code points; empty when it ends.
extern "C" EMSCRIPTEN_KEEPALIVE void WebInputComposition(const char* utf8, int cursor) {
    Queue(InputEvent::Editing(utf8 ? utf8 : "", cursor, 0));
}

// An editing key only the text input element heard, by KeyboardEvent.key's name: a press
// and its release.
extern "C" EMSCRIPTEN_KEEPALIVE void WebInputEditingKey(const char* name) {
    Key key = KeyFromDomEditingKey(name ? name : "");
    if (key == Key::None) return;
    Queue(InputEvent::KeyDown(key));
    Queue(InputEvent::KeyUp(key));
}

namespace {

// The hidden text input element and its listeners (see the top of the file).
EM_JS(void, InstallTextInputElement, (), {
    var canvas = document.getElementById("canvas");
    var input = document.createElement("input");
    var HOLD = " ";  // the placeholder character a backspace can delete
    input.id = "text-input";
    input.setAttribute("autocomplete", "off");
    input.setAttribute("autocapitalize", "off");
    input.setAttribute("autocorrect", "off");
    input.setAttribute("spellcheck", "false");
    input.setAttribute("aria-hidden", "true");
    input.tabIndex = -1;
    // Invisible but laid out where the edited field is, so the IME's candidates and the
    // browser's scroll-into-view go there; 16 px keeps phones from zooming in on focus.
    input.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;opacity:0;border:0;padding:0;" +
                          "margin:0;font-size:16px;color:transparent;background:transparent;caret-color:transparent;" +
                          "pointer-events:none;z-index:-1";
    document.body.appendChild(input);
    var state = ({wanted: false, composing: false, rect: null});
    var withString = function(fn, s, extra) {
        var n = lengthBytesUTF8(s) + 1;
        var p = Module._malloc(n);
        stringToUTF8(s, p, n);
        fn(p, extra || 0);
        Module._free(p);
    };
    var reset = function() {
        input.value = HOLD;
        try { input.setSelectionRange(HOLD.length, HOLD.length); } catch (e) {}
    };
    var open = function() {
        if (document.activeElement !== input) input.focus({preventScroll: true});
    };
    Module.overpaintTextInput = {
        input: input,
        start: function(masked, digits, enter) {
            input.type = masked ? "password" : "text";
            input.setAttribute("inputmode", digits ? "numeric" : "text");
            input.setAttribute("enterkeyhint", enter);
            state.wanted = true;
            state.composing = false;
            reset();
            open();
        },
        stop: function() {
            state.wanted = false;
            state.rect = null;
            if (state.composing) withString(Module._WebInputComposition, "", 0);
            state.composing = false;
            if (document.activeElement === input) {
                input.blur();
                if (canvas) canvas.focus({preventScroll: true});
            }
            input.value = "";
        },
        place: function(x, y, w, h) {
            state.rect = ({x: x, y: y, w: w, h: h});
            input.style.left = Math.round(x) + "px";
            input.style.top = Math.round(y) + "px";
            input.style.width = Math.max(1, Math.round(w)) + "px";
            input.style.height = Math.max(1, Math.round(h)) + "px";
        },
        wanted: function() { return state.wanted; },
    };
    input.addEventListener("compositionstart", function() { state.composing = true; });
    input.addEventListener("compositionupdate", function(e) {
        var text = e.data || "";
        withString(Module._WebInputComposition, text, Array.from(text).length);
    });
    input.addEventListener("compositionend", function(e) {
        state.composing = false;
        withString(Module._WebInputComposition, "", 0);
        if (e.data) withString(Module._WebInputText, e.data, 0);
        reset();
    });
    input.addEventListener("input", function(e) {
        if (state.composing || e.isComposing) return;
        var t = e.inputType || "";
        if (t === "deleteContentBackward" || t === "deleteWordBackward") {
            withString(Module._WebInputEditingKey, "Backspace", 0);
        } else if (t === "deleteContentForward" || t === "deleteWordForward") {
            withString(Module._WebInputEditingKey, "Delete", 0);
        } else if (t === "insertLineBreak" || t === "insertParagraph") {
            withString(Module._WebInputEditingKey, "Enter", 0);
        } else {
            var text = e.data;
            if (text == null) text = input.value.indexOf(HOLD) === 0 ? input.value.substring(HOLD.length) : input.value;
            if (text) withString(Module._WebInputText, text, 0);
        }
        reset();
    });
    // Some phones open their keyboard only for a focus inside the tap itself: a tap on
    // the edited field while the keyboard is closed opens it.
    var tapped = function(e) {
        if (!state.wanted || document.activeElement === input) return;
        var t = e.changedTouches && e.changedTouches[0];
        var r = state.rect;
        var box = canvas.getBoundingClientRect();
        if (t && r) {
            var x = t.clientX - box.left;
            var y = t.clientY - box.top;
            if (x < r.x || y < r.y || x > r.x + r.w || y > r.y + r.h) return;
        }
        open();
    };
    if (canvas) canvas.addEventListener("touchend", tapped, {passive: true});
});

}  // namespace

InputSystem::InputSystem() : sdl(std::make_unique<SdlDevices>()), previousHooks(PlatformHooks::Install(WebPlatformHooks())) {
    g_live = sdl.get();
    Input::Reset();
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 1, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 1, OnKey);
    emscripten_set_mousedown_callback(CANVAS, nullptr, 1, OnMouse);
    // Moves and releases outside the canvas still belong to a drag that began on it.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, 1, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, 1, OnMouse);
    emscripten_set_wheel_callback(CANVAS, nullptr, 1, OnWheel);
    emscripten_set_touchstart_callback(CANVAS, nullptr, 1, OnTouch);
    emscripten_set_touchmove_callback(CANVAS, nullptr, 1, OnTouch);
    emscripten_set_touchend_callback(CANVAS, nullptr, 1, OnTouch);
    emscripten_set_touchcancel_callback(CANVAS, nullptr, 1, OnTouch);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 1, OnBlur);
    emscripten_set_visibilitychange_callback(nullptr, 1, OnVisibility);
    InstallTextInputElement();
    // Pens only: mice and fingers come through the callbacks above.
    EM_ASM({
        var canvas = document.getElementById("canvas");
        if (!canvas || !window.PointerEvent) return;
        var send = function(e, inRange) {
            if (e.pointerType !== "pen") return;
            var r = canvas.getBoundingClientRect();
            Module._WebInputPen(e.clientX - r.left, e.clientY - r.top, inRange ? e.pressure : 0, inRange ? 1 : 0, e.buttons);
            e.preventDefault();
        };
        var inside = function(e) { send(e, true); };
        var outside = function(e) { send(e, false); };
        canvas.addEventListener("pointerdown", inside);
        canvas.addEventListener("pointermove", inside);
        canvas.addEventListener("pointerup", inside);
        canvas.addEventListener("pointerleave", outside);
        canvas.addEventListener("pointercancel", outside);
    });
}

InputSystem::~InputSystem() {
    Shutdown();
    PlatformHooks::Install(std::move(previousHooks));
    if (g_live == sdl.get()) g_live = nullptr;
}

void InputSystem::Shutdown() {
    if (IsRecording() && !recordFile.empty()) {
        std::filesystem::path file = recordFile;
        StopRecordingToFile(file);
    }
    recorder.Stop();
}

void InputSystem::UpdateScreenSize(SDL_Window*) {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(CANVAS, &w, &h);
    if (w > 0 && h > 0) Input::SetScreenSize(w, h);
}

void InputSystem::PollEvents() {
    Input::BeginFrame(Time::unscaledTime());
    if (recordPending) {
        recorder.Start(recordStep);
        recordPending = false;
    }
    recorder.NoteFrameDelta(Time::unscaledDeltaTime());
    UpdateScreenSize();
    std::vector<InputEvent> events;
    events.swap(sdl->queued);
    if (sdl->releaseAll && !replayer) ReleaseEverything();
    sdl->releaseAll = false;
    if (replayer) {
        replayer->ApplyNextFrame();
        if (replayer->Finished() && quitAtReplayEnd) quit = true;
        return;
    }
    for (const InputEvent& e : events) Input::Apply(e);
}

}  // namespace engine
