// The clipboard that text fields copy to and paste from: the platform's (through the
// platform hooks) unless a test or a headless run installs its own. Depends on the
// standard library (the platform hooks in the .cpp).
#pragma once

#include <functional>
#include <string>

namespace engine {

class UIClipboard {
public:
    static std::string Get();
    static void Set(const std::string& text);
    // Replaces the system clipboard; empty functions restore it.
    static void Override(std::function<std::string()> get, std::function<void(const std::string&)> set);
    // An in-memory clipboard (tests).
    static void UseMemory();
};

}  // namespace engine
