// KeyboardEvent.code names to engine keys (see the header).
#include "engine/input/dom_key_code.h"

namespace engine {

namespace {

// Turns the browser's names for keys into engine Key values through two independent lookups that
// keep no state between calls. The first reads patterned names (letters, digits, function keys) by
// arithmetic on the name itself and falls back to a table of fixed names. The second has a small
// table of its own, for keys known by meaning alone. Both compare exact, case-sensitive text and
// give Key::None when nothing matches.
struct DomKey {
    std::string_view code;
    Key key;
};

// Letters, digits, numpad digits and function keys follow a pattern and are read below.
constexpr DomKey DOM_KEYS[] = {
    {"Space", Key::Space}, {"Enter", Key::Enter}, {"Tab", Key::Tab}, {"Backquote", Key::Backquote},
    {"Quote", Key::Quote}, {"Semicolon", Key::Semicolon}, {"Comma", Key::Comma}, {"Period", Key::Period},
    {"Slash", Key::Slash}, {"Backslash", Key::Backslash}, {"BracketLeft", Key::LeftBracket},
    {"BracketRight", Key::RightBracket}, {"Minus", Key::Minus}, {"Equal", Key::Equals},
    {"ShiftLeft", Key::LeftShift}, {"ShiftRight", Key::RightShift}, {"AltLeft", Key::LeftAlt},
    {"AltRight", Key::RightAlt}, {"ControlLeft", Key::LeftCtrl}, {"ControlRight", Key::RightCtrl},
    {"MetaLeft", Key::LeftMeta}, {"MetaRight", Key::RightMeta}, {"OSLeft", Key::LeftMeta},
    {"OSRight", Key::RightMeta}, {"ContextMenu", Key::ContextMenu}, {"Escape", Key::Escape},
    {"ArrowLeft", Key::LeftArrow}, {"ArrowRight", Key::RightArrow}, {"ArrowUp", Key::UpArrow},
    {"ArrowDown", Key::DownArrow}, {"Backspace", Key::Backspace}, {"PageDown", Key::PageDown},
    {"PageUp", Key::PageUp}, {"Home", Key::Home}, {"End", Key::End}, {"Insert", Key::Insert},
    {"Delete", Key::Delete}, {"CapsLock", Key::CapsLock}, {"NumLock", Key::NumLock},
    {"PrintScreen", Key::PrintScreen}, {"ScrollLock", Key::ScrollLock}, {"Pause", Key::Pause},
    {"NumpadEnter", Key::NumpadEnter}, {"NumpadDivide", Key::NumpadDivide},
    {"NumpadMultiply", Key::NumpadMultiply}, {"NumpadAdd", Key::NumpadPlus},
    {"NumpadSubtract", Key::NumpadMinus}, {"NumpadDecimal", Key::NumpadPeriod},
    {"NumpadEqual", Key::NumpadEquals},
};

// Steps from a known key by adding to its number, so the keys of a run must be numbered
// consecutively in Key. Nothing is checked here; callers limit `by` first.
Key Offset(Key first, int by) { return static_cast<Key>(static_cast<int>(first) + by); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Key KeyFromDomCode(std::string_view code) {
    // "KeyW" lands 'W' - 'A' = 22 steps past Key::A.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return Offset(Key::A, code[3] - 'A');
    // Digit0 is picked by itself because the run starts at Digit1: "Digit7" gives Digit1 + 6, but
    // '0' - '1' would be -1 and step out in front of the run.
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && IsDigit(code[5]))
        return code[5] == '0' ? Key::Digit0 : Offset(Key::Digit1, code[5] - '1');
    // The length test leaves names such as "NumpadAdd" to the table.
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && IsDigit(code[6])) return Offset(Key::Numpad0, code[6] - '0');
    // The size is tested first, so an empty code never gets indexed.
    if ((code.size() == 2 || code.size() == 3) && code[0] == 'F' && IsDigit(code[1])) {
        int n = code[1] - '0';
        if (code.size() == 3) {
            if (!IsDigit(code[2])) return Key::None;
            n = n * 10 + (code[2] - '0');
        }
        // "F12" reads as 1 * 10 + 2 = 12 and gives F1 + 11; "F0" and "F13" fall outside the range.
        return n >= 1 && n <= 12 ? Offset(Key::F1, n - 1) : Key::None;
    }
    for (const DomKey& entry : DOM_KEYS) {
        if (entry.code == code) return entry.key;
    }
    return Key::None;
}

Key KeyFromDomEditingKey(std::string_view key) {
    struct Named {
        std::string_view key;
        Key engineKey;
    };
    static constexpr Named EDITING[] = {
        {"Backspace", Key::Backspace}, {"Delete", Key::Delete}, {"Enter", Key::Enter}, {"Tab", Key::Tab},
        {"Escape", Key::Escape}, {"ArrowLeft", Key::LeftArrow}, {"ArrowRight", Key::RightArrow},
        {"ArrowUp", Key::UpArrow}, {"ArrowDown", Key::DownArrow}, {"Home", Key::Home}, {"End", Key::End},
    };
    for (const Named& n : EDITING)
        if (n.key == key) return n.engineKey;
    return Key::None;
}

}  // namespace engine
