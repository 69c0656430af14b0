// The thresholds are in seconds of the span's absolute size; a month is 30 days and a
// year 365, with 360 to 729 days reading as one year.
#include "game/accounts/time_ago.h"

#include <cmath>

#include "game/settings/localizer.h"

namespace game {

namespace {

constexpr int64_t MS_PER_SECOND = 1000;
constexpr int64_t MS_PER_MINUTE = 60 * MS_PER_SECOND;
constexpr int64_t MS_PER_HOUR = 60 * MS_PER_MINUTE;
constexpr int64_t MS_PER_DAY = 24 * MS_PER_HOUR;

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

std::string TimeAgo::FormLoc(std::string_view key, int64_t number) {
    return Localizer::GetText(key, std::to_string(number));
}

std::string TimeAgo::AgoStringForMilliseconds(int64_t milliseconds) {
    // Integer division and remainder round toward zero and keep the sign, as the span's
    // components do.
    const int64_t days = milliseconds / MS_PER_DAY;
    const int64_t hours = (milliseconds / MS_PER_HOUR) % 24;
    const int64_t minutes = (milliseconds / MS_PER_MINUTE) % 60;
    const int64_t seconds = (milliseconds / MS_PER_SECOND) % 60;
    const double s = std::fabs(static_cast<double>(milliseconds) / MS_PER_SECOND);

    if (s < 60) return seconds == 1 ? Localizer::GetText("one_second_ago") : FormLoc("seconds_ago", seconds);
    if (s < 120) return Localizer::GetText("a_minute_ago");
    if (s < 2700) return FormLoc("minutes_ago", minutes);
    if (s < 5400) return Localizer::GetText("an_hour_ago");
    if (s < 86400) return FormLoc("hours_ago", hours);
    if (s < 172800) return Localizer::GetText("yesterday");
    if (s < 2592000) return FormLoc("days_ago", days);
    if (s < 31104000) {
        const int64_t months = FloorDiv(days, 30);
        return months >= 2 ? FormLoc("months_ago", months) : Localizer::GetText("one_month_ago");
    }
    const int64_t years = FloorDiv(days, 365);
    return years >= 2 ? FormLoc("years_ago", years) : Localizer::GetText("one_year_ago");
}

}  // namespace game
