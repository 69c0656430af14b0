// The game's wiring: the presence line follows the selected weekly theme, the player's
// reports reach the presence controller, the player's settings request opens the settings
// screen in its in-world form, server paths carry the gallery's theme and period, a
// restart forgets the themes, and wiring twice changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/frame/platform_hooks.h"
#include "game/gallery/top_rated_manager.h"
#include "game/gallery/weekly_theme_manager.h"
#include "game/net/art_networking.h"
#include "game/player/player_services.h"
#include "game/scenes/game_wiring.h"
#include "game/settings/settings_ui.h"
#include "game/settings/settings_ui_services.h"

using game::ArtNetworking;
using game::DiscordController;
using game::PlayerServices;

namespace {
// Each test starts on its own engine and calls WireGameSystems itself, so a test can also look at
// the state before wiring. The controllers are reached through Instance() and Current(), while the
// theme list and the rating period are static members that the fixture does not reset.
class GameWiringTest : public ::testing::Test {
protected:
    void SetUp() override { eng = std::make_unique<engine::Engine>(); }
    void TearDown() override { eng.reset(); }
    std::unique_ptr<engine::Engine> eng;
};
}  // namespace

TEST_F(GameWiringTest, PresenceNamesTheWeeklyGalleryOnlyWhileAThemeIsSelected) {
    EXPECT_EQ(PlayerServices::Current(), nullptr) << "a fresh engine has no connections";
    EXPECT_EQ(DiscordController::Instance()->Line2(), "") << "unwired: never a theme";
    game::WireGameSystems(*eng);
    // Fetched again after wiring, and kept for the whole loop below: Line2() has to work out its
    // text on each call for the same pointer to give three different answers.
    DiscordController* presence = DiscordController::Instance();
    EXPECT_EQ(presence->Line2(), "");
    struct Case {
        std::optional<std::string> theme;
        std::string line2;
    };
    // A theme of nothing but spaces counts as no theme. The set theme comes first, so the later
    // cases also show that the line goes blank again.
    for (const Case& c : {Case{"Sea Life", "Gallery of the Week"}, Case{"  ", ""}, Case{std::nullopt, ""}}) {
        // Captures the case by value because the stored function outlives the loop, and a
        // reference would then dangle.
        ArtNetworking::Instance()->currentThemeSource = [c] { return c.theme; };
        EXPECT_EQ(presence->Line2(), c.line2) << c.theme.value_or("(none)");
    }
}

TEST_F(GameWiringTest, PlayerReportsReachThePresenceControllerOnce) {
    game::WireGameSystems(*eng);
    game::WireGameSystems(*eng);
    PlayerServices* services = PlayerServices::Current();
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services, eng->GetSystem<PlayerServices>());
    ASSERT_TRUE(services->presence);
    // Safe whatever the controller's state: live, and gone for good once quitting.
    services->presence("exploring");
    services->presence("painting");
    // Quitting is called directly while the engine still lives. The report after it must cope with
    // a missing controller and, as the last check shows, must not bring a new one into being.
    DiscordController::Instance()->OnApplicationQuit();
    services->presence("exploring");
    EXPECT_EQ(DiscordController::Instance(), nullptr);
}

TEST_F(GameWiringTest, ThePlayersSettingsRequestOpensTheScreenInItsWorldForm) {
    game::WireGameSystems(*eng);
    game::SettingsUI* screen = game::SettingsUI::Build();
    PlayerServices* services = PlayerServices::Current();
    ASSERT_TRUE(services->openSettingsScreen);
    int exits = 0;
    // The callback stands in for the player's exit handler; closing the screen has to run it
    // exactly once.
    services->openSettingsScreen(*screen, [&] { ++exits; });
    EXPECT_TRUE(screen->IsOpen());
    EXPECT_TRUE(screen->restartButton->gameObject()->activeSelf());
    EXPECT_TRUE(screen->returnToEntranceButton->gameObject()->activeSelf());
    screen->closeButton->onClick.Invoke();
    EXPECT_FALSE(screen->IsOpen());
    EXPECT_EQ(exits, 1) << "the player gets its control back";
    game::SettingsUIServices* settings = game::SettingsUIServices::Current();
    ASSERT_NE(settings, nullptr);
    // Checks only that the three hooks are set; none is called here.
    EXPECT_TRUE(settings->cancelPressed && settings->returnToEntrance && settings->resetForRestart);
}

TEST_F(GameWiringTest, ServerPathsFollowTheGallerysThemeAndPeriodAndARestartForgetsTheThemes) {
    game::WireGameSystems(*eng);
    // The second wiring matters for the hook count at the end: if each pass simply appended its
    // two hooks, there would be four.
    game::WireGameSystems(*eng);
    ArtNetworking* net = ArtNetworking::Instance();
    game::WeeklyThemeManager::weeklyThemeData = {{"Sea Life", true, 0, INT64_MAX}};
    game::WeeklyThemeManager::SetTheme("Sea Life");
    // The postfix brings its own leading slash and percent-encodes the space, so it can go
    // straight onto the end of a path.
    EXPECT_EQ(ArtNetworking::ThemePostfix(), "/Sea%20Life");
    struct Case {
        game::TopRatedTimePeriod period;
        std::string url;
    } cases[] = {
        {game::TopRatedTimePeriod::AllTime, "get/top/0/Sea%20Life"},
        {game::TopRatedTimePeriod::Week, "get/topinxdays/7/0/Sea%20Life"},
        {game::TopRatedTimePeriod::Month, "get/topinxdays/31/0/Sea%20Life"},
        {game::TopRatedTimePeriod::Year, "get/topinxdays/50000/0/Sea%20Life"},
    };
    // AllTime has its own route with no day count, while the others put their days before the 0,
    // so Week gives 7/0. The period is read at each call, with no new wiring in between.
    for (const Case& c : cases) {
        game::TopRatedManager::currentTimePeriod = c.period;
        EXPECT_EQ(net->TopFilesURL(), c.url);
    }
    // The period is static and would carry Year over into later tests in the same process. A
    // failed EXPECT above does not stop the test, so this line still runs.
    game::TopRatedManager::currentTimePeriod = game::TopRatedTimePeriod::AllTime;

    // Goes through the hook that the settings screen is given, so the wiring is tested along with
    // the clearing of both the selection and the list.
    game::SettingsUIServices::Current()->resetForRestart();
    EXPECT_FALSE(game::WeeklyThemeManager::HasTheme());
    EXPECT_TRUE(game::WeeklyThemeManager::weeklyThemeData.empty());
    EXPECT_EQ(ArtNetworking::ThemePostfix(), "");
    // The feed restarts, and the common block materials are made ahead, with each new
    // player: each hooked once however often the systems are wired.
    EXPECT_EQ(PlayerServices::Current()->creationHooks.size(), 2u);
}
