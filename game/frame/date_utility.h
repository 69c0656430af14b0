// DateUtility: the game's one reading of the wall clock for dates shown or compared with
// server times (theme windows, painting ages), in milliseconds since 1970 UTC. Tests pin
// the clock through SetNowOverride instead of waiting for real time to pass.
// Depends on the standard library only.
#pragma once

#include <cstdint>
#include <functional>

namespace game {

class DateUtility {
public:
    // Milliseconds since 1970-01-01 UTC, or the override's value while one is set.
    static int64_t CurrentEpocTime();
    // Replaces the clock (nullptr restores the system clock).
    static void SetNowOverride(std::function<int64_t()> now);

private:
    static std::function<int64_t()>& Override();
};

}  // namespace game
