/*
 * Sends each clipboard read or write to an installed function if there is one, otherwise to the
 * platform. The two functions sit in one process-wide pair and fall back separately.
 */
#include "engine/ui/ui_clipboard.h"

#include <memory>

#include "engine/input/platform_hooks.h"

namespace engine {

namespace {
struct Hooks {
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
};
Hooks& hooks() {
    static Hooks h;
    return h;
}
}  // namespace

std::string UIClipboard::Get() {
    if (hooks().get) return hooks().get();
    return PlatformHooks::ClipboardText();
}

void UIClipboard::Set(const std::string& text) {
    if (hooks().set) return hooks().set(text);
    PlatformHooks::SetClipboardText(text);
}

void UIClipboard::Override(std::function<std::string()> get, std::function<void(const std::string&)> set) {
    hooks().get = std::move(get);
    hooks().set = std::move(set);
}

void UIClipboard::UseMemory() {
    // Both lambdas share this string, so what Set stores the next Get returns, and it lives until
    // both are replaced.
    auto store = std::make_shared<std::string>();
    Override([store] { return *store; }, [store](const std::string& s) { *store = s; });
}

}  // namespace engine
