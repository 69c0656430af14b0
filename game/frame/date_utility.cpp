// The system clock, unless a test has pinned it.
#include "game/frame/date_utility.h"

#include <chrono>
#include <utility>

namespace game {

// The function-local static is built on first call, so the override can be set even from another
// file's static initialiser.
std::function<int64_t()>& DateUtility::Override() {
    static std::function<int64_t()> now;
    return now;
}

int64_t DateUtility::CurrentEpocTime() {
    if (const auto& now = Override()) return now();
    // The system clock's tick may be finer than a millisecond; the cast drops the remainder.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    return static_cast<int64_t>(ms.count());
}

void DateUtility::SetNowOverride(std::function<int64_t()> now) { Override() = std::move(now); }

}  // namespace game
