// TopRatedManager: which period the top-rated scene shows. Written by the top-rated
// portals, read when top-rated pages are asked for; starts, and returns to, all time.
// Depends on the Localizer only.
#pragma once

#include <cstdint>
#include <string>

namespace game {

enum class TopRatedTimePeriod : int32_t { AllTime = 0, Year = 1, Month = 2, Week = 3 };

class TopRatedManager {
public:
    inline static TopRatedTimePeriod currentTimePeriod = TopRatedTimePeriod::AllTime;
};

class TopRatedTimePeriodExtensions {
public:
    // The localised title: "all_time", "this_year", "this_month", "this_week".
    static std::string Title(TopRatedTimePeriod timePeriod);
    // 7 for a week, 31 for a month, 50000 otherwise.
    static int Days(TopRatedTimePeriod timePeriod);
};

}  // namespace game
