// The browser's key names land on the same engine keys as the desktop's scancodes.
#include "engine/input/dom_key_code.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(DomKeyCode, NamesMapToTheEngineNumbering) {
    struct Case {
        const char* code;
        Key key;
    } cases[] = {
        // The patterned ranges at both ends, where an off-by-one shows.
        {"KeyA", Key::A}, {"KeyZ", Key::Z}, {"Digit1", Key::Digit1}, {"Digit9", Key::Digit9},
        {"Digit0", Key::Digit0}, {"Numpad0", Key::Numpad0}, {"Numpad9", Key::Numpad9},
        {"F1", Key::F1}, {"F9", Key::F9}, {"F10", Key::F10}, {"F12", Key::F12},
        // Names that differ from the engine's.
        {"BracketLeft", Key::LeftBracket}, {"Equal", Key::Equals}, {"ShiftRight", Key::RightShift},
        {"ControlLeft", Key::LeftCtrl}, {"MetaRight", Key::RightMeta}, {"OSLeft", Key::LeftMeta},
        {"NumpadAdd", Key::NumpadPlus}, {"NumpadDecimal", Key::NumpadPeriod}, {"ArrowUp", Key::UpArrow},
        {"Enter", Key::Enter}, {"Space", Key::Space},
        // Outside the numbering, or not names at all.
        {"F13", Key::None}, {"F0", Key::None}, {"F1x", Key::None}, {"Keya", Key::None}, {"KeyAB", Key::None},
        {"Digit", Key::None}, {"NumpadX", Key::None}, {"AudioVolumeUp", Key::None}, {"", Key::None},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyFromDomCode(c.code), c.key) << c.code;
}

// A phone's keyboard names what a key does, not where it sits: the editing keys still
// arrive, and text, composition placeholders and modifiers stay out (text comes as text).
TEST(DomKeyCode, OnScreenKeyboardsEditingKeysByMeaning) {
    struct Case {
        const char* key;
        Key expected;
    } cases[] = {
        {"Backspace", Key::Backspace}, {"Enter", Key::Enter}, {"Delete", Key::Delete}, {"Tab", Key::Tab},
        {"ArrowLeft", Key::LeftArrow}, {"End", Key::End},
        {"a", Key::None}, {"Unidentified", Key::None}, {"Process", Key::None}, {"Shift", Key::None},
        {"enter", Key::None}, {"", Key::None},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyFromDomEditingKey(c.key), c.expected) << c.key;
}

TEST(DomKeyCode, EveryEngineKeyHasABrowserName) {
    // A key the browser cannot press would leave a rebound control dead on the web.
    std::vector<std::string> names;
    for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string("Key") + c);
    for (char c = '0'; c <= '9'; ++c) names.push_back(std::string("Digit") + c);
    for (char c = '0'; c <= '9'; ++c) names.push_back(std::string("Numpad") + c);
    for (int f = 1; f <= 12; ++f) names.push_back("F" + std::to_string(f));
    for (const char* n : {"Space", "Enter", "Tab", "Backquote", "Quote", "Semicolon", "Comma", "Period", "Slash",
                          "Backslash", "BracketLeft", "BracketRight", "Minus", "Equal", "ShiftLeft", "ShiftRight",
                          "AltLeft", "AltRight", "ControlLeft", "ControlRight", "MetaLeft", "MetaRight",
                          "ContextMenu", "Escape", "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Backspace",
                          "PageDown", "PageUp", "Home", "End", "Insert", "Delete", "CapsLock", "NumLock",
                          "PrintScreen", "ScrollLock", "Pause", "NumpadEnter", "NumpadDivide", "NumpadMultiply",
                          "NumpadAdd", "NumpadSubtract", "NumpadDecimal", "NumpadEqual"})
        names.push_back(n);
    std::vector<bool> reached(KEY_COUNT, false);
    for (const auto& n : names) reached[static_cast<int>(KeyFromDomCode(n))] = true;
    for (int code = 1; code < KEY_COUNT; ++code) EXPECT_TRUE(reached[code]) << KeyName(static_cast<Key>(code));
}

}  // namespace
}  // namespace engine
