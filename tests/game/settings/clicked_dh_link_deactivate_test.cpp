// The partner-game link portal hides once its link has been used.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "game/settings/clicked_dh_link_deactivate.h"
#include "game/settings/settings_manager.h"

using game::ClickedDhLinkDeactivate;
using game::SettingsManager;

namespace {
// Gives the test its own engine and in-memory preferences, so the link starts out as not yet used.
// The flag is then set between two portals.
class ClickedDhLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<engine::Engine>();
        engine::PlayerPrefs::UseInMemory();
    }
    void TearDown() override { engine.reset(); }
    std::unique_ptr<engine::Engine> engine;
};
}  // namespace

TEST_F(ClickedDhLinkTest, PartnerLinkHidesOnceUsed) {
    engine::GameObject* portal = engine::GameObject::Create("Portal");
    portal->AddComponent<ClickedDhLinkDeactivate>();
    EXPECT_TRUE(portal->activeSelf());
    SettingsManager::SetClickedDhLink(true);
    // A second portal is needed because the flag is read here by a component added after it was
    // set; nothing is checked about the first portal, which was already there.
    engine::GameObject* later = engine::GameObject::Create("Portal 2");
    later->AddComponent<ClickedDhLinkDeactivate>();
    EXPECT_FALSE(later->activeSelf());
}
