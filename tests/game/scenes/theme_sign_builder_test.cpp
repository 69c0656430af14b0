// The weekly-theme sign as the scenes build it: hidden with nothing to say, shown with the
// logged-in user's moderator message as plain text, and facing the way it was placed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/text_label.h"
#include "game/net/login_manager.h"
#include "game/scenes/theme_sign_builder.h"

namespace {

using namespace engine;
using namespace game;

// Gives each test its own engine, preferences held in memory and no logged-in user. The user
// record is static, so it is cleared on both sides of a test; in TearDown that happens before the
// engine goes, while the sign is still there to hear of it.
class ThemeSignBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::UseInMemory();
        eng = std::make_unique<Engine>();
        LoginManager::SetUserRecord(std::nullopt);
    }
    void TearDown() override {
        LoginManager::SetUserRecord(std::nullopt);
        eng.reset();
    }
    std::unique_ptr<Engine> eng;
};

TEST_F(ThemeSignBuilderTest, ShowsTheModeratorMessageAsPlainTextAndHidesWithout) {
    const Quaternion intoWall = Quaternion::AngleAxis(90, Vector3::Up());
    WeeklyThemeSign* sign = BuildWeeklyThemeSign(SceneManager::GetActiveScene(), {1, 3, 2}, intoWall);
    ASSERT_NE(sign, nullptr);
    EXPECT_FALSE(sign->gameObject()->activeSelf()) << "logged out, no theme: nothing to show";
    // A turn of 90 degrees about up takes forward to right, so a dot product of 1 with right means
    // the sign kept the rotation it was given.
    EXPECT_NEAR(Vector3::Dot(sign->transform()->forward(), Vector3::Right()), 1.0f, 1e-4f);

    protocol::UserRecord user;
    user.id = "u7";
    user.username = "mo";
    user.moderatorMessage = "Welcome <i>back</i>";
    LoginManager::LogIn(user);
    // No frame runs between the login and this check: the sign has to show itself during LogIn.
    ASSERT_TRUE(sign->gameObject()->activeSelf());
    TextLabel* text = sign->themeText.Get();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->gameObject()->activeInHierarchy());
    EXPECT_EQ(text->text(), user.moderatorMessage);
    // All 19 characters must count, tags included. Read as markup, the italic tags would vanish
    // and leave only the 12 of "Welcome back".
    EXPECT_EQ(text->textInfo().characterCount(), static_cast<int>(user.moderatorMessage.size()));
}

}  // namespace
