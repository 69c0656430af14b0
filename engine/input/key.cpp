// Names of the keys of the engine's numbering.
#include "engine/input/key.h"

#include <array>
#include <cctype>

namespace engine {
namespace {

// Maps key codes to names and back through one table indexed by code. The entry order therefore
// has to match the numbering in key.h: index 15 is "A" and index 105 is "F12". A missing entry
// would still compile, because the array pads its end with empty names, and the names after the
// gap would shift by one.
constexpr std::array<std::string_view, KEY_COUNT> KEY_NAMES = {
    "", "Space", "Enter", "Tab", "Backquote", "Quote", "Semicolon", "Comma", "Period", "Slash",
    "Backslash", "LeftBracket", "RightBracket", "Minus", "Equals",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
    "Digit0",
    "LeftShift", "RightShift", "LeftAlt", "RightAlt", "LeftCtrl", "RightCtrl", "LeftMeta",
    "RightMeta", "ContextMenu", "Escape",
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "Backspace", "PageDown", "PageUp", "Home", "End", "Insert", "Delete",
    "CapsLock", "NumLock", "PrintScreen", "ScrollLock", "Pause",
    "NumpadEnter", "NumpadDivide", "NumpadMultiply", "NumpadPlus", "NumpadMinus",
    "NumpadPeriod", "NumpadEquals",
    "Numpad0", "Numpad1", "Numpad2", "Numpad3", "Numpad4", "Numpad5", "Numpad6", "Numpad7",
    "Numpad8", "Numpad9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The cast keeps bytes above 127 from reaching tolower as negative values, which is
        // undefined behaviour.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view KeyName(Key key) {
    int code = static_cast<int>(key);
    // The view points at a string literal, so callers may keep it.
    return IsValidKeyCode(code) ? KEY_NAMES[code] : std::string_view{};
}

std::optional<Key> KeyFromName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // The scan starts at 1 because entry 0 is None's empty name; "leftshift" stops at 51.
    for (int code = 1; code < KEY_COUNT; ++code) {
        if (EqualsIgnoreCase(KEY_NAMES[code], name)) return static_cast<Key>(code);
    }
    return std::nullopt;
}

std::string KeyControlName(Key key) {
    std::string name(KeyName(key));
    if (!name.empty()) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

}  // namespace engine
