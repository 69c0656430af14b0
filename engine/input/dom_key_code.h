// The browser's physical key names (KeyboardEvent.code: "KeyW", "ShiftLeft", "Numpad5")
// in the engine's key numbering. Both name positions on a US layout, as SDL's scancodes
// do, so a control rebound on the desktop means the same key in the browser. Lives
// outside the web backend so the desktop build tests it. Depends on key.h only.
#pragma once

#include <string_view>

#include "engine/input/key.h"

namespace engine {

// Key::None for a code outside the numbering (media keys, F13 and up, unknown names).
Key KeyFromDomCode(std::string_view code);

// On-screen keyboards often send no physical code ("") and only the key's meaning
// (KeyboardEvent.key: "Backspace", "Enter"): the editing keys by that meaning, so a phone's
// keyboard can delete, submit and move the caret. Key::None for anything else (a printable
// character, "Unidentified", "Process" while an IME composes).
Key KeyFromDomEditingKey(std::string_view key);

}  // namespace engine
