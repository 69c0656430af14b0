// The top-rated period's titles and lengths.
#include "game/gallery/top_rated_manager.h"

#include "game/settings/localizer.h"

namespace game {

// Maps a period to its localised title and its length in days; in both switches the default takes
// AllTime and any value outside the enum.
std::string TopRatedTimePeriodExtensions::Title(TopRatedTimePeriod timePeriod) {
    switch (timePeriod) {
        case TopRatedTimePeriod::Year: return Localizer::GetText("this_year");
        case TopRatedTimePeriod::Month: return Localizer::GetText("this_month");
        case TopRatedTimePeriod::Week: return Localizer::GetText("this_week");
        default: return Localizer::GetText("all_time");
    }
}

int TopRatedTimePeriodExtensions::Days(TopRatedTimePeriod timePeriod) {
    switch (timePeriod) {
        case TopRatedTimePeriod::Week: return 7;
        case TopRatedTimePeriod::Month: return 31;
        // Year has no case of its own here, so it shares this length with AllTime.
        default: return 50000;
    }
}

}  // namespace game
