// How long ago, in words: each band of the table at its edges, the numbers each band
// shows, and a date in the future (clock skew).
#include "game/accounts/time_ago.h"

#include <gtest/gtest.h>

#include "game/settings/localizer.h"

namespace {

using game::Localizer;
using game::TimeAgo;

// Checks the wording chosen for a span by comparing it with text fetched from the localizer under
// the expected key, so the table tests the choice of band and number, not the phrasing. Spans are
// in milliseconds and 64-bit: 30 * DAY is 2,592,000,000, past the range of a signed 32-bit
// integer.
constexpr int64_t SEC = 1000, MIN = 60 * SEC, HOUR = 60 * MIN, DAY = 24 * HOUR;

std::string Form(const char* key, int64_t n) { return Localizer::GetText(key, std::to_string(n)); }

TEST(TimeAgo, EachBandOfTheTable) {
    // The language must be loaded before the table below, whose expected texts are looked up as it
    // is built.
    Localizer::Reset();
    Localizer::LoadLanguage(game::SupportedLanguage::English);
    // Numbers are whole units, cut off rather than rounded: 100 minutes gives 1 hour, and 75 days
    // gives 2 months of 30 days.
    const struct {
        // Positive for the past, negative for the future.
        int64_t ms;
        std::string text;
    } cases[] = {
        {0, Form("seconds_ago", 0)},
        {1 * SEC, Localizer::GetText("one_second_ago")},
        {1999, Localizer::GetText("one_second_ago")},
        {59 * SEC + 900, Form("seconds_ago", 59)},
        {60 * SEC, Localizer::GetText("a_minute_ago")},
        {61 * SEC, Localizer::GetText("a_minute_ago")},
        {119 * SEC + 999, Localizer::GetText("a_minute_ago")},
        {120 * SEC, Form("minutes_ago", 2)},
        {44 * MIN + 59 * SEC, Form("minutes_ago", 44)},
        {45 * MIN, Localizer::GetText("an_hour_ago")},
        {89 * MIN + 59 * SEC, Localizer::GetText("an_hour_ago")},
        {90 * MIN, Form("hours_ago", 1)},
        {100 * MIN, Form("hours_ago", 1)},
        {23 * HOUR + 59 * MIN, Form("hours_ago", 23)},
        {DAY, Localizer::GetText("yesterday")},
        {36 * HOUR, Localizer::GetText("yesterday")},
        {2 * DAY, Form("days_ago", 2)},
        {29 * DAY + 23 * HOUR, Form("days_ago", 29)},
        {30 * DAY, Localizer::GetText("one_month_ago")},
        {45 * DAY, Localizer::GetText("one_month_ago")},
        {75 * DAY, Form("months_ago", 2)},
        {359 * DAY, Form("months_ago", 11)},
        {360 * DAY, Localizer::GetText("one_year_ago")},
        {400 * DAY, Localizer::GetText("one_year_ago")},
        {729 * DAY, Localizer::GetText("one_year_ago")},
        {730 * DAY, Form("years_ago", 2)},
        {800 * DAY, Form("years_ago", 2)},
        // In the future: the size of the span picks the text, its signed parts the numbers.
        {-1 * SEC, Localizer::GetText("seconds_ago", "-1")},
        {-61 * SEC, Localizer::GetText("a_minute_ago")},
        {-10 * MIN, Form("minutes_ago", -10)},
        {-3 * DAY, Form("days_ago", -3)},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeAgo::AgoStringForMilliseconds(c.ms), c.text) << c.ms << " ms";
    // A literal, because the table would still pass if both sides fetched the same wrong text.
    EXPECT_EQ(TimeAgo::AgoStringForMilliseconds(5 * MIN), "5 minutes ago");
}

}  // namespace
