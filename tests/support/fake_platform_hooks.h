// A recording stand-in for the platform backend. While it lives it is the installed
// PlatformHooks table: each call through the hooks lands in `calls` as a short line
// ("text input rect 10 670 100 30", "clipboard set hé", ...), and the clipboard is a
// string the test can read and fill. The table it replaced comes back when it goes.
// Header-only; depends on engine/input's platform hooks only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/input/platform_hooks.h"

namespace testsupport {

class FakePlatformHooks {
public:
    FakePlatformHooks() : previous(engine::PlatformHooks::Install(Table())) {}
    ~FakePlatformHooks() { engine::PlatformHooks::Install(std::move(previous)); }
    FakePlatformHooks(const FakePlatformHooks&) = delete;
    FakePlatformHooks& operator=(const FakePlatformHooks&) = delete;

    std::vector<std::string> calls;
    std::string clipboard;

    // The calls so far, forgotten.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

private:
    engine::PlatformHooks Table() {
        engine::PlatformHooks hooks;
        hooks.clipboardGet = [this] {
            calls.push_back("clipboard get");
            return clipboard;
        };
        hooks.clipboardSet = [this](const std::string& text) {
            calls.push_back("clipboard set " + text);
            clipboard = text;
        };
        // The keyboard's kind only where it is not the plain one.
        hooks.textInputStart = [this](const engine::TextInputKind& kind) {
            std::string line = "text input start";
            if (kind.masked) line += " masked";
            if (kind.digits) line += " digits";
            if (kind.returnKey == engine::TextInputKind::Return::Next) line += " next";
            if (kind.returnKey == engine::TextInputKind::Return::Go) line += " go";
            calls.push_back(line);
        };
        hooks.textInputStop = [this] { calls.push_back("text input stop"); };
        hooks.textInputRect = [this](int x, int y, int width, int height) {
            calls.push_back("text input rect " + std::to_string(x) + " " + std::to_string(y) + " " +
                            std::to_string(width) + " " + std::to_string(height));
        };
        hooks.relativeMouse = [this](bool on) { calls.push_back(on ? "relative mouse on" : "relative mouse off"); };
        hooks.cursorVisible = [this](bool visible) { calls.push_back(visible ? "cursor shown" : "cursor hidden"); };
        return hooks;
    }

    engine::PlatformHooks previous;
};

}  // namespace testsupport
