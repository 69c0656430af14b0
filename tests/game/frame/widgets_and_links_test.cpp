// The checkbox, the external links, the seasonal objects, the empty platform hooks.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/ui/ui_factory.h"
#include "game/frame/checkbox.h"
#include "game/frame/external_link.h"
#include "game/frame/halloween_activate_deactivate.h"
#include "game/frame/platform_hooks.h"

using namespace game;

namespace {
// Tests small pieces that need little around them: a checkbox driven by its button, link texts and
// colours, objects shown by the day of the year, and platform hooks without effect. The fixture
// supplies an engine for those that create objects; the link test works without one. Link settings
// and the day override are static, so they are put back after use.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<engine::Engine>();
        engine::PlayerPrefs::UseInMemory();
    }
    void TearDown() override {
        engine.reset();
        // The override is static and would otherwise decide the season for later tests as well.
        HalloweenActivateDeactivate::dayOfYearOverride = nullptr;
    }
    std::unique_ptr<engine::Engine> engine;
};
}  // namespace

TEST_F(WidgetTest, CheckboxClickFlipsAndSettingAlwaysNotifies) {
    engine::Canvas* canvas = engine::UIFactory::CreateScreenCanvas("Canvas");
    engine::Button* button = engine::UIFactory::CreateButton(canvas->transform(), "Box", "", {0.5f, 0.5f}, {0, 0});
    auto* image = button->GetComponent<engine::Image>();
    // The two sprites have the same size and no texture, but they are compared by identity, so two
    // separate objects are enough to tell the states apart.
    auto on = engine::Sprite::Create(nullptr, engine::Rect(0, 0, 8, 8));
    auto off = engine::Sprite::Create(nullptr, engine::Rect(0, 0, 8, 8));
    // The checkbox takes the unchecked sprite before the checked one, so `off` comes first.
    auto* box = button->gameObject()->AddComponent<Checkbox>(button, image, off, on);
    std::vector<bool> seen;
    box->onChange.Add([&](bool v) { seen.push_back(v); });
    button->Press();
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(image->sprite, on);
    button->Press();
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(image->sprite, off);
    box->SetIsChecked(false);  // the same value still notifies
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));
    box->SetCheckedNoCallback(true);
    EXPECT_EQ(seen.size(), 3u);
    // The silent setter skips the callback, yet it must still change the picture.
    EXPECT_EQ(image->sprite, on);
}

TEST(ExternalLinks, TextsAndColours) {
    ExternalLinkSettings::Reset();
    EXPECT_EQ(ExternalLinkExtensions::LinkText(ExternalLink::Discord), ExternalLinkSettings::DEFAULT_CHAT_INVITE_URL);
    EXPECT_EQ(ExternalLinkExtensions::LinkText(ExternalLink::Duskhold), ExternalLinkSettings::DEFAULT_PARTNER_STORE_URL);
    EXPECT_EQ(ExternalLinkExtensions::LinkText(static_cast<ExternalLink>(7)), "");
    // The text is read from the setting at the time of the call, so a changed address shows at
    // once; the Reset() below brings back the default.
    ExternalLinkSettings::chatInviteUrl = "https://chat.example/invite";
    EXPECT_EQ(ExternalLinkExtensions::LinkText(ExternalLink::Discord), "https://chat.example/invite");
    ExternalLinkSettings::Reset();
    EXPECT_EQ(ExternalLinkExtensions::LinkColors(ExternalLink::Discord), ExternalLinkExtensions::DISCORD_COLORS);
    EXPECT_EQ(ExternalLinkExtensions::LinkColors(ExternalLink::Duskhold)[1], engine::Color(1, 0.2941176f, 0.2941176f, 1));
    // A value without colours of its own gets a list holding one opaque white, so a caller still
    // has a colour to use.
    EXPECT_EQ(ExternalLinkExtensions::LinkColors(static_cast<ExternalLink>(9)),
              (std::vector<engine::Color>{engine::Color(1, 1, 1, 1)}));
}

TEST_F(WidgetTest, SeasonalObjectsShowFromDay288To309) {
    struct Case { int day; bool season; };
    // Both edges are tested from inside and outside. In a common year day 288 is 15 October and
    // day 309 is 5 November; in a leap year each falls one day earlier.
    for (Case c : {Case{287, false}, Case{288, true}, Case{300, true}, Case{309, true}, Case{310, false}, Case{1, false}}) {
        // The case is captured by value, since the static function outlives this turn of the loop.
        HalloweenActivateDeactivate::dayOfYearOverride = [c] { return c.day; };
        EXPECT_EQ(HalloweenActivateDeactivate::IsSpoopyTime(), c.season) << c.day;
        engine::GameObject* decoration = engine::GameObject::Create("Pumpkin");
        decoration->AddComponent<HalloweenActivateDeactivate>();
        // No frame has run, so the component must set the state while it is being added.
        EXPECT_EQ(decoration->activeSelf(), c.season) << c.day;
        engine::GameObject* normal = engine::GameObject::Create("Summer sign");
        // Passing false reverses the rule: this object is shown outside the season and hidden
        // during it.
        normal->AddComponent<HalloweenActivateDeactivate>(false);
        EXPECT_EQ(normal->activeSelf(), !c.season) << c.day;
    }
}

TEST_F(WidgetTest, PlatformHooksDoNothing) {
    EXPECT_FALSE(StorePlatformManager::Initialized());
    DiscordController* d = DiscordController::Instance();
    ASSERT_NE(d, nullptr);
    // These calls have no result to compare; the test asks just that each of them returns.
    d->Initialize();
    d->SetIsPainting();
    d->SetExploringTheGallery();
    AchievementManager::Died();
    AchievementManager::InChickenManChunk();
    AchievementManager::PaintedInGOTW();
}
