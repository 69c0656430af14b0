// The weekly themes: which theme runs at a given millisecond, the past ones, the three
// selection states, the time-remaining texts, and the list fetched from a fake server
// that may fail first.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "game/frame/date_utility.h"
#include "game/gallery/weekly_theme_manager.h"
#include "protocol/json_mapping.h"
#include "tests/game/net/net_fixture.h"

namespace {

using game::DateUtility;
using game::WeeklyThemeManager;
using protocol::WeeklyThemeData;

// Theme times are in milliseconds, so the day offsets below are plain sums: 24 * 3600000 gives
// 86400000 for one day.
constexpr int64_t HOUR = 3600000;
constexpr int64_t DAY = 24 * HOUR;
// The frozen present. The expected texts and bounds are exact to the millisecond, so the tests
// cannot use the real clock.
constexpr int64_t NOW = 1800000000000;

// Two ended themes, one running, one to come, and one ending at exactly NOW.
std::vector<WeeklyThemeData> Themes() {
    // The order and the overlaps matter to the tests. "owls" and "ends now" overlap from day -7 to
    // day -6, "ends now" and "clouds" from day -2 to NOW, and "clouds" ends in the millisecond
    // "next" starts. Moving an entry changes which theme wins where two run.
    return {
        {"boats", true, NOW - 20 * DAY, NOW - 13 * DAY},
        {"owls", true, NOW - 13 * DAY, NOW - 6 * DAY},
        {"ends now", true, NOW - 7 * DAY, NOW},
        {"clouds", true, NOW - 2 * DAY, NOW + 5 * DAY},
        {"next", true, NOW + 5 * DAY, NOW + 12 * DAY},
    };
}

// Freezes the date at NOW and serves the list from a fake route that can be told to fail first.
// Tests of the pure time and selection rules write weeklyThemeData directly; the fetching tests
// create a manager and count the requests that reach the route.
class WeeklyThemeTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The list and the selection are static, so what an earlier test left would otherwise
        // still be there.
        WeeklyThemeManager::Reset();
        DateUtility::SetNowOverride([] { return NOW; });
        server.SetRoute([this](const nettest::Request& r) {
            std::lock_guard lock(mutex);
            if (r.path != "/api/collections/weekly") return nettest::Reply{404, "no route"};
            // Counted before the failure check, so ThemeRequests() includes the requests answered
            // 503. Requests for other paths have already left with a 404 and are not counted.
            ++themeRequests;
            if (failuresLeft > 0) {
                --failuresLeft;
                return nettest::Reply{503, "down"};
            }
            nettest::Reply reply{200, protocol::ToJsonText(served)};
            reply.contentType = "application/json";
            return reply;
        });
    }
    // The date override is static as well and has to be lifted here, or later tests would go on
    // living at NOW.
    void TearDown() override {
        WeeklyThemeManager::Reset();
        DateUtility::SetNowOverride(nullptr);
        NetTest::TearDown();
    }
    // Adding the component is what starts the fetch; the tests make no other call for it. The new
    // game object owns the manager, so a test ends the manager by destroying that object.
    WeeklyThemeManager* MakeManager() {
        return engine::GameObject::Create("Themes")->AddComponent<WeeklyThemeManager>();
    }
    int ThemeRequests() {
        std::lock_guard lock(mutex);
        return themeRequests;
    }

    // Guards the members below, which the route handler reads and changes while the test body
    // waits.
    std::mutex mutex;
    std::vector<WeeklyThemeData> served = Themes();
    int failuresLeft = 0;
    int themeRequests = 0;
};

TEST_F(WeeklyThemeTest, ThisWeeksThemeHasStrictBoundsAndPastThemesComeNewestFirst) {
    WeeklyThemeManager::weeklyThemeData = Themes();
    EXPECT_EQ(WeeklyThemeManager::GetThisWeeksThemeName(), std::optional<std::string>("clouds"));
    // "ends now" ends at this very millisecond: neither running nor past.
    EXPECT_EQ(WeeklyThemeManager::GetPastThemeIDs(), (std::vector<std::string>{"owls", "boats"}));
    // Where one theme ends as the next starts, neither runs.
    EXPECT_EQ(WeeklyThemeManager::ThisWeeksThemeAt(NOW - 13 * DAY), std::nullopt);
    // Where two overlap, the earlier in the list wins, and a start is excluded.
    EXPECT_EQ(WeeklyThemeManager::ThisWeeksThemeAt(NOW - 7 * DAY + 1)->id, "owls");
    // "clouds" starts at this very millisecond, which does not count as running yet, so "ends now"
    // is the sole candidate.
    EXPECT_EQ(WeeklyThemeManager::ThisWeeksThemeAt(NOW - 2 * DAY)->id, "ends now");
    // One millisecond later both run, and "ends now" still wins because it stands before "clouds"
    // in the list.
    EXPECT_EQ(WeeklyThemeManager::ThisWeeksThemeAt(NOW - 2 * DAY + 1)->id, "ends now");
    EXPECT_EQ(WeeklyThemeManager::ThisWeeksThemeAt(NOW + 1)->id, "clouds");
    WeeklyThemeManager::weeklyThemeData.clear();
    EXPECT_EQ(WeeklyThemeManager::GetThisWeeksTheme(), std::nullopt);
    EXPECT_TRUE(WeeklyThemeManager::GetPastThemeIDs().empty());
}

// The count is rounded down to whole hours, and an hours part of zero is left out after days: one
// day and 59 minutes gives "is 1 day". The verb follows the first number, so 25 hours is "is 1 day
// and 1 hour", while zero takes "are".
TEST_F(WeeklyThemeTest, TimeRemainingTexts) {
    struct Case {
        int64_t left;
        const char* text;
    } cases[] = {
        {2 * DAY + 5 * HOUR, "are 2 days and 5 hours"},
        {25 * HOUR, "is 1 day and 1 hour"},
        {48 * HOUR, "are 2 days"},
        {DAY, "is 1 day"},
        {DAY + 59 * 60000, "is 1 day"},
        {HOUR, "is 1 hour"},
        {3 * HOUR + 1, "are 3 hours"},
        {59 * 60000, "are 0 hours"},
        {1, "are 0 hours"},
        {0, ""},  // the theme ends this millisecond: nothing runs
    };
    // The theme starts a day before NOW, and the longest case asks at end minus 53 hours, which is
    // after that start. Thus the theme runs in all cases but the last.
    const int64_t end = NOW + 5 * DAY;
    WeeklyThemeManager::weeklyThemeData = {{"clouds", true, NOW - DAY, end}};
    for (const Case& c : cases)
        EXPECT_EQ(WeeklyThemeManager::TimeRemainingTextAt(end - c.left), c.text) << c.left << " ms left";
    EXPECT_EQ(WeeklyThemeManager::GetTimeRemainingText(), "are 5 days");
    WeeklyThemeManager::weeklyThemeData.clear();
    EXPECT_EQ(WeeklyThemeManager::GetTimeRemainingText(), "");
}

// The steps share one static selection, so each starts from what the step before it left. A
// previous theme is one other than the theme running now: "ends now" counts as previous although
// GetPastThemeIDs leaves it out.
TEST_F(WeeklyThemeTest, SelectionMovesBetweenNoThemeThisWeeksAndAPastOne) {
    WeeklyThemeManager::weeklyThemeData = Themes();
    struct Step {
        const char* action;
        std::optional<std::string> theme;
        bool previous;
        const char* postfix;
    } steps[] = {
        {"current", "clouds", false, "/clouds"},
        {"owls", "owls", true, "/owls"},
        {"clouds", "clouds", false, "/clouds"},
        {"clear", std::nullopt, false, ""},
        {"ends now", "ends now", true, "/ends%20now"},
    };
    for (const Step& s : steps) {
        std::string action = s.action;
        if (action == "current") WeeklyThemeManager::SetThemeToCurrent();
        else if (action == "clear") WeeklyThemeManager::ClearTheme();
        else WeeklyThemeManager::SetTheme(action);
        SCOPED_TRACE(action);
        EXPECT_EQ(WeeklyThemeManager::CurrentTheme(), s.theme);
        EXPECT_EQ(WeeklyThemeManager::HasTheme(), s.theme.has_value());
        EXPECT_EQ(WeeklyThemeManager::IsPreviousTheme(), s.previous);
        EXPECT_EQ(WeeklyThemeManager::ThemePostfix(), s.postfix);
    }
    // With no theme running this week, the current one selects nothing and any theme
    // is a past one.
    WeeklyThemeManager::weeklyThemeData = {Themes()[0]};
    // The last step left "ends now" selected, so this also shows that choosing the current theme
    // drops an old selection when none is running.
    WeeklyThemeManager::SetThemeToCurrent();
    EXPECT_FALSE(WeeklyThemeManager::HasTheme());
    WeeklyThemeManager::SetTheme("boats");
    EXPECT_TRUE(WeeklyThemeManager::IsPreviousTheme());
}

TEST_F(WeeklyThemeTest, TheListIsFetchedOncePerRunAndResetForgetsIt) {
    WeeklyThemeManager* first = MakeManager();
    EXPECT_FALSE(WeeklyThemeManager::Initialized());
    RunUntil([] { return WeeklyThemeManager::Initialized(); });
    EXPECT_EQ(WeeklyThemeManager::weeklyThemeData.size(), Themes().size());
    WeeklyThemeManager::SetThemeToCurrent();

    // The next scene's manager has the list at once.
    engine::Object::DestroyImmediate(first->gameObject());
    // The list is still held, but Initialized() needs a living manager too.
    EXPECT_FALSE(WeeklyThemeManager::Initialized());
    WeeklyThemeManager* second = MakeManager();
    // Read right after creation, with no frames run, so the list must come from the first fetch
    // and not from a second request.
    EXPECT_TRUE(second->initialized);
    EXPECT_EQ(ThemeRequests(), 1);

    WeeklyThemeManager::Reset();
    EXPECT_FALSE(WeeklyThemeManager::HasTheme());
    EXPECT_TRUE(WeeklyThemeManager::weeklyThemeData.empty());
    // The second manager is still alive here; Reset alone takes the initialised state away.
    EXPECT_FALSE(WeeklyThemeManager::Initialized());
    engine::Object::DestroyImmediate(second->gameObject());
    MakeManager();
    RunUntil([] { return WeeklyThemeManager::Initialized(); });
    EXPECT_EQ(ThemeRequests(), 2);
}

TEST_F(WeeklyThemeTest, AListThatFailsToLoadIsAskedForAgainWithGrowingWaits) {
    {
        std::lock_guard lock(mutex);
        failuresLeft = 6;  // each round asks twice before giving up: three failed rounds
    }
    MakeManager();
    RunUntil([] { return WeeklyThemeManager::Initialized(); }, 60 * 60, 0.05);
    EXPECT_EQ(WeeklyThemeManager::GetThisWeeksThemeName(), std::optional<std::string>("clouds"));
    // Waits of 1, 2 and 4 seconds lie between the four rounds.
    EXPECT_GE(clock->Now(), 7.0);
    // Six failures and then the first request of the fourth round, which succeeds.
    EXPECT_EQ(ThemeRequests(), 7);
}

// An empty array comes with status 200, so it is not handled as a failed load, yet it does not
// make the manager initialised.
TEST_F(WeeklyThemeTest, AnEmptyListLeavesTheManagerUninitialised) {
    served.clear();
    MakeManager();
    Settle();
    EXPECT_FALSE(WeeklyThemeManager::Initialized());
    EXPECT_EQ(ThemeRequests(), 1);
}

}  // namespace
