/*
 * Decides once, as the object wakes, whether it is active, by comparing the season test with the
 * wanted state; a date change later in the run is not noticed.
 */
#include "game/frame/halloween_activate_deactivate.h"

#include <ctime>

#include "engine/core/game_object.h"

namespace game {

std::function<int()> HalloweenActivateDeactivate::dayOfYearOverride;

int HalloweenActivateDeactivate::DayOfYear() {
    if (dayOfYearOverride) return dayOfYearOverride();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_yday counts from 0.
    return local.tm_yday + 1;
}

bool HalloweenActivateDeactivate::IsSpoopyTime() { return IsSpoopyDay(DayOfYear()); }

void HalloweenActivateDeactivate::Awake() { gameObject()->SetActive(IsSpoopyTime() == activeIfHalloween); }

}  // namespace game
