// Keyboard keys by the engine's key numbering. The numbers are what the preferences
// store keeps for rebound controls, so they must never change: append new keys only.
// Keys name physical positions on a US layout (the scancode), not the typed character.
// Depends on nothing but the standard library.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class Key : int {
    None = 0,
    Space = 1, Enter = 2, Tab = 3, Backquote = 4, Quote = 5, Semicolon = 6, Comma = 7,
    Period = 8, Slash = 9, Backslash = 10, LeftBracket = 11, RightBracket = 12, Minus = 13,
    Equals = 14,
    A = 15, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,  // to 40
    Digit1 = 41, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,  // to 49
    Digit0 = 50,
    LeftShift = 51, RightShift = 52, LeftAlt = 53, RightAlt = 54, LeftCtrl = 55, RightCtrl = 56,
    LeftMeta = 57, RightMeta = 58, ContextMenu = 59, Escape = 60,
    LeftArrow = 61, RightArrow = 62, UpArrow = 63, DownArrow = 64,
    Backspace = 65, PageDown = 66, PageUp = 67, Home = 68, End = 69, Insert = 70, Delete = 71,
    CapsLock = 72, NumLock = 73, PrintScreen = 74, ScrollLock = 75, Pause = 76,
    NumpadEnter = 77, NumpadDivide = 78, NumpadMultiply = 79, NumpadPlus = 80,
    NumpadMinus = 81, NumpadPeriod = 82, NumpadEquals = 83,
    Numpad0 = 84, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8,
    Numpad9,  // 93
    F1 = 94, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,  // to 105
};

// One past the highest key code; key state tables are this long.
constexpr int KEY_COUNT = 106;

// True for every code of the numbering above except None.
constexpr bool IsValidKeyCode(int code) { return code > 0 && code < KEY_COUNT; }

// The key's display and serialisation name: "E", "Space", "LeftShift", "Digit1",
// "Numpad1", "UpArrow", "F5". Empty for None or a code outside the numbering.
std::string_view KeyName(Key key);
// The inverse of KeyName (case-insensitive); nothing for an unknown name.
std::optional<Key> KeyFromName(std::string_view name);
// The key's control name on the keyboard device: KeyName with a lower-case first
// letter ("e", "space", "leftShift"), as control paths spell it ("<Keyboard>/space").
std::string KeyControlName(Key key);

// ASCII case-insensitive equality, as key, device and control names are compared.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace engine
