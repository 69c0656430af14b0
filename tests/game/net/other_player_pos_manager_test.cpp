// Presence: who gets an avatar (same scene and theme, not oneself), anonymous names,
// removal, gliding, and the report interval against a fake server.
#include "game/net/other_player_pos_manager.h"

#include <gtest/gtest.h>

#include "engine/core/scene_manager.h"
#include "protocol/json_mapping.h"
#include "tests/game/net/net_fixture.h"

namespace {

using game::ArtNetworking;
using game::OtherPlayerAvatar;
using game::OtherPlayerPosManager;
using nettest::NetTest;
using nettest::Reply;
using nettest::Request;
using protocol::PlayerPosInfo;

// Tests vary only x, so one number is enough to check where an avatar stands. Every player gets
// the same quarter turn.
PlayerPosInfo Player(std::string name, std::string location, float x = 0) {
    PlayerPosInfo p;
    p.username = std::move(name);
    p.locationId = std::move(location);
    p.position = {x, 0, 0};
    p.rotation = {0, 90, 0};
    return p;
}

class PresenceTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The scene's builder does nothing; loading it only gives LocationID a scene name to
        // report.
        engine::SceneManager::RegisterScene("MainScene", [](engine::Scene) {});
        engine::SceneManager::LoadScene("MainScene");
        auto* player = engine::GameObject::Create("Player");
        engine::DontDestroyOnLoad(player);
        manager = player->AddComponent<OtherPlayerPosManager>();
        manager->mainT = player->transform();
    }
    // Looks the name up with find, so asking for an absent player gives null and adds no entry
    // that would upset the size checks on existingPlayers.
    OtherPlayerAvatar* Avatar(const std::string& name) {
        auto it = manager->existingPlayers.find(name);
        return it == manager->existingPlayers.end() ? nullptr : it->second.Get();
    }
    OtherPlayerPosManager* manager = nullptr;
};

TEST_F(PresenceTest, OnlyOthersInTheSamePlaceGetAvatars) {
    EXPECT_EQ(OtherPlayerPosManager::LocationID(), "MainScene");
    std::string me = manager->UniqueID();
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // the marker is a prefix.
    EXPECT_EQ(me.rfind(OtherPlayerPosManager::ANONYMOUS_MARKER, 0), 0u);
    EXPECT_EQ(manager->UniqueID(), me) << "one anonymous identity per manager";

    std::string anon = std::string(OtherPlayerPosManager::ANONYMOUS_MARKER) + "4711";
    // Five reports should leave two avatars. The first carries the manager's own id, bob is in the
    // themed gallery and cy in another scene, so the other anonymous player and dee remain.
    manager->HandleResult(std::vector<PlayerPosInfo>{Player(me, "MainScene"), Player(anon, "MainScene", 2),
                                                     Player("bob", "MainSceneSea"), Player("cy", "TopRatedScene"),
                                                     Player("dee", "MainScene", 5)});
    EXPECT_EQ(manager->existingPlayers.size(), 2u);
    ASSERT_NE(Avatar(anon), nullptr);
    EXPECT_EQ(Avatar(anon)->usernameText, "Anonymous");
    ASSERT_NE(Avatar("dee"), nullptr);
    EXPECT_EQ(Avatar("dee")->usernameText, "dee");
    EXPECT_FLOAT_EQ(Avatar("dee")->Root()->position().x, 5.0f);

    // Inside a theme the main gallery's players are elsewhere, and the themed one is here.
    ArtNetworking::Instance()->currentThemeSource = [] { return std::optional<std::string>("Sea"); };
    EXPECT_EQ(OtherPlayerPosManager::LocationID(), "MainSceneSea");
    // The two names swap roles: bob's location now matches and he gets his first avatar, while dee
    // loses the one made from the earlier list.
    manager->HandleResult(std::vector<PlayerPosInfo>{Player("bob", "MainSceneSea"), Player("dee", "MainScene")});
    Step();  // removed avatars go at the end of the frame
    EXPECT_EQ(manager->existingPlayers.size(), 1u);
    EXPECT_NE(Avatar("bob"), nullptr);
    // Counting live components as well as map entries catches an avatar that has left the map but
    // still exists as an object.
    EXPECT_EQ(engine::FindObjectsOfType<OtherPlayerAvatar>().size(), 1u);

    // A refused report (no list) leaves everything as it is.
    manager->HandleResult(std::nullopt);
    EXPECT_EQ(manager->existingPlayers.size(), 1u);
}

TEST_F(PresenceTest, ReportedPlayersGlideToTheirNewPose) {
    manager->HandleResult(std::vector<PlayerPosInfo>{Player("dee", "MainScene", 0)});
    // The first report places the avatar at 0. The second only sets a new goal, so the movement
    // has to come from the frames stepped below.
    manager->HandleResult(std::vector<PlayerPosInfo>{Player("dee", "MainScene", 7)});
    // Seven frames of 0.05 s are 0.35 s. The bounds around the middle are wide, so they do not
    // depend on the exact shape of the glide.
    Step(0.05, 7);
    float halfway = Avatar("dee")->Root()->position().x;
    EXPECT_GT(halfway, 0.5f);
    EXPECT_LT(halfway, 6.5f);
    // Eight more frames bring the total to 0.75 s, the report interval, by which time the avatar
    // must be exactly at its goal.
    Step(0.05, 8);
    EXPECT_FLOAT_EQ(Avatar("dee")->Root()->position().x, 7.0f);
}

TEST_F(PresenceTest, ReportsGoOutEvery075SecondsAtMost) {
    PlayerPosInfo bob = Player("bob", "MainScene", 3);
    protocol::PlayerPosResult result;
    result.playerPositions.push_back(bob);
    std::string body = protocol::ToJsonText(result);
    server.SetRoute([body](const Request&) { return Reply{200, body}; });
    for (int i = 0; i < 240 * 3; ++i) Step(1.0 / 240.0);  // three seconds at 240 frames a second
    // Switched off before settling, so no new report starts while the ones in flight finish.
    manager->SetEnabled(false);
    Settle();
    size_t reports = server.ApiRequests().size();
    // Three seconds hold four intervals of 0.75 s. A fifth report would mean the interval is not
    // kept; one fewer is accepted.
    EXPECT_GE(reports, 3u);
    EXPECT_LE(reports, 4u);
    EXPECT_NE(Avatar("bob"), nullptr);
    auto sent = protocol::ParsePlayerPosInfo(server.ApiRequests()[0].body);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->username, manager->UniqueID());
    EXPECT_EQ(sent->locationId, "MainScene");
}

TEST_F(PresenceTest, LoggedInPlayersReportTheirName) {
    protocol::UserRecord me;
    me.id = "x";
    me.username = "ann";
    game::LoginManager::LogIn(me);
    EXPECT_EQ(manager->UniqueID(), "ann");
    game::LoginManager::LogOut();
    // The identity is asked for again after each change, so it has to follow the login state and
    // return to an anonymous id after logout.
    EXPECT_EQ(manager->UniqueID().rfind(OtherPlayerPosManager::ANONYMOUS_MARKER, 0), 0u);
}

}  // namespace
