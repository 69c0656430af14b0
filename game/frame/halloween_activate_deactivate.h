// HalloweenActivateDeactivate: shows its object when created only in the Halloween season
// (days 288 to 309 of the year, local clock), or with activeIfHalloween false, only
// outside it. Depends on the object model and the local clock.
#pragma once

#include <functional>

#include "engine/core/component.h"

namespace game {

class HalloweenActivateDeactivate : public engine::Clonable<HalloweenActivateDeactivate> {
public:
    static constexpr int HALLOWEEN_START = 287;
    static constexpr int HALLOWEEN_END = 310;

    HalloweenActivateDeactivate() = default;
    explicit HalloweenActivateDeactivate(bool activeInSeason) : activeIfHalloween(activeInSeason) {}

    bool activeIfHalloween = true;

    // Today is strictly between HALLOWEEN_START and HALLOWEEN_END.
    static bool IsSpoopyTime();
    static bool IsSpoopyDay(int dayOfYear) { return dayOfYear > HALLOWEEN_START && dayOfYear < HALLOWEEN_END; }
    // Today's day of the year, 1 for 1 January (local clock).
    static int DayOfYear();
    // A test hook only (the game never sets it): replaces the clock; empty restores it.
    static std::function<int()> dayOfYearOverride;

    void Awake() override;
};

}  // namespace game
