// PlatformHooks: the few calls the engine's input state and interface make into the
// windowing platform (clipboard, text input and where its candidate window goes, cursor
// lock and visibility), kept as a table of functions that the platform backend fills in
// at start-up (InputSystem installs the SDL one). Input and the UI call through here, so
// neither sees the platform library, and a test can install a recording fake. An empty
// hook does nothing and reports nothing: with no backend installed every call is a safe
// no-op. Main thread only. Depends on the standard library only.
#pragma once

#include <functional>
#include <string>

namespace engine {

// What the field being edited asks of an on-screen keyboard (a phone's, a browser's): hide
// what is typed, offer digits, and what its return key is labelled. Desktop platforms
// with a physical keyboard ignore it.
struct TextInputKind {
    enum class Return { Done, Next, Go };
    bool masked = false;
    bool digits = false;
    Return returnKey = Return::Done;
};

struct PlatformHooks {
    std::function<std::string()> clipboardGet;
    std::function<void(const std::string& text)> clipboardSet;
    std::function<void(const TextInputKind& kind)> textInputStart;
    std::function<void()> textInputStop;
    // The text field's rectangle in window coordinates (origin top left), for the IME.
    std::function<void(int x, int y, int width, int height)> textInputRect;
    // Holds the pointer in place while motion is still reported (where the platform can).
    std::function<void(bool on)> relativeMouse;
    std::function<void(bool visible)> cursorVisible;

    // Makes `hooks` the installed table and returns the one it replaces, so that whoever
    // installs can put the previous table back when it goes.
    static PlatformHooks Install(PlatformHooks hooks);
    static const PlatformHooks& Installed();

    // The calls, each through its hook (a no-op while the hook is empty).
    static std::string ClipboardText();
    static void SetClipboardText(const std::string& text);
    static void StartTextInput(const TextInputKind& kind = {});
    static void StopTextInput();
    static void SetTextInputRect(int x, int y, int width, int height);
    static void SetRelativeMouseMode(bool on);
    static void ShowCursor(bool visible);
};

}  // namespace engine
