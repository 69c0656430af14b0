// The date clock: milliseconds (not seconds) since 1970 UTC, and an override that tests
// set and clear.
#include <gtest/gtest.h>

#include <chrono>

#include "game/frame/date_utility.h"

// Brackets one reading of the date clock between two system clock readings in milliseconds, then
// fixes the time and releases it again.
TEST(DateUtilityTest, ReadsMillisecondsAndAnOverrideUntilItIsCleared) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    using std::chrono::system_clock;
    const int64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const int64_t now = game::DateUtility::CurrentEpocTime();
    const int64_t after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);

    game::DateUtility::SetNowOverride([] { return int64_t{1234}; });
    EXPECT_EQ(game::DateUtility::CurrentEpocTime(), 1234);
    game::DateUtility::SetNowOverride(nullptr);
    // Real time is back: an override still in force would return 1234, far below `after`.
    EXPECT_GE(game::DateUtility::CurrentEpocTime(), after);
}
