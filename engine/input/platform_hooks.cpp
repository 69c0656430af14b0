// The installed platform table and the calls through it (see the header).
#include "engine/input/platform_hooks.h"

#include <utility>

namespace engine {
namespace {

// Holds the one installed table and forwards each static call to its hook, testing for an empty
// hook first. The table is built on first use, so an Install during another file's static
// initialisation already finds it constructed.
PlatformHooks& Table() {
    static PlatformHooks table;
    return table;
}

}  // namespace

PlatformHooks PlatformHooks::Install(PlatformHooks hooks) { return std::exchange(Table(), std::move(hooks)); }

// The reference is to the live table, so its contents change with the next Install; copy it to
// keep the present hooks.
const PlatformHooks& PlatformHooks::Installed() { return Table(); }

std::string PlatformHooks::ClipboardText() {
    const auto& hook = Table().clipboardGet;
    return hook ? hook() : std::string();
}

void PlatformHooks::SetClipboardText(const std::string& text) {
    if (const auto& hook = Table().clipboardSet) hook(text);
}

void PlatformHooks::StartTextInput(const TextInputKind& kind) {
    if (const auto& hook = Table().textInputStart) hook(kind);
}

void PlatformHooks::StopTextInput() {
    if (const auto& hook = Table().textInputStop) hook();
}

void PlatformHooks::SetTextInputRect(int x, int y, int width, int height) {
    if (const auto& hook = Table().textInputRect) hook(x, y, width, height);
}

void PlatformHooks::SetRelativeMouseMode(bool on) {
    if (const auto& hook = Table().relativeMouse) hook(on);
}

void PlatformHooks::ShowCursor(bool visible) {
    if (const auto& hook = Table().cursorVisible) hook(visible);
}

}  // namespace engine
