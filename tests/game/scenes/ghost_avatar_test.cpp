// Other players' ghosts as the scenes place them (BuildPresence): names shown letter for
// letter, anonymous players labelled "Anonymous" on both sides, a refused report that
// keeps the ghosts and lets the next report go out, and removal on the next answer,
// against a fake server. The ghost figure's mesh is checked for its shape.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/core/scene_manager.h"
#include "engine/ui/text_label.h"
#include "game/frame/game_shaders.h"
#include "game/scenes/ghost_avatar.h"
#include "protocol/json_mapping.h"
#include "tests/game/net/net_fixture.h"

namespace {

using game::GhostAvatar;
using game::OtherPlayerPosManager;
using nettest::Reply;
using nettest::Request;
using protocol::PlayerPosInfo;

PlayerPosInfo At(std::string name, float x, std::string location = "MainScene") {
    PlayerPosInfo p;
    p.username = std::move(name);
    p.locationId = std::move(location);
    p.position = {x, 0, 4};
    p.rotation = {0, 180, 0};
    return p;
}

std::string Answer(const std::vector<PlayerPosInfo>& players) {
    protocol::PlayerPosResult result;
    result.playerPositions = players;
    return protocol::ToJsonText(result);
}

class GhostTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        game::RegisterGameShaders();
        engine::SceneManager::RegisterScene("MainScene", [](engine::Scene) {});
        engine::SceneManager::LoadScene("MainScene");
        body = engine::GameObject::Create("Player Body");
        manager = game::BuildPresence(engine::SceneManager::GetActiveScene(), nullptr);
        manager->mainT = engine::Ref<engine::Transform>(body->transform());
    }
    GhostAvatar* Ghost(OtherPlayerPosManager& m, const std::string& name) {
        auto it = m.existingPlayers.find(name);
        return it == m.existingPlayers.end() ? nullptr : dynamic_cast<GhostAvatar*>(it->second.Get());
    }
    static std::string Label(GhostAvatar* ghost) {
        return ghost && ghost->nameLabel ? ghost->nameLabel->text() : "<none>";
    }

    engine::GameObject* body = nullptr;
    OtherPlayerPosManager* manager = nullptr;
};

TEST_F(GhostTest, NamesAreShownLetterForLetter) {
    const std::vector<std::string> names{"<color=red>eve</color>", "<size=400%>BIG", "bob", "<sprite=0>"};
    std::vector<PlayerPosInfo> players;
    for (size_t i = 0; i < names.size(); ++i) players.push_back(At(names[i], static_cast<float>(i)));
    manager->HandleResult(players);
    float bobWidth = 0, eveWidth = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        GhostAvatar* ghost = Ghost(*manager, name);
        ASSERT_NE(ghost, nullptr);
        EXPECT_TRUE(ghost->gameObject()->activeSelf()) << "the template stays hidden, its clones show";
        engine::TextLabel* label = ghost->nameLabel.Get();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), name);
        EXPECT_FALSE(label->richText);
        EXPECT_EQ(label->textInfo().characterCount(), static_cast<int>(name.size())) << "no tag was taken as markup";
        const float width = ghost->namePlate->sizeDelta.x;
        if (name == "bob") bobWidth = width;
        if (name == names[0]) eveWidth = width;
    }
    EXPECT_GT(eveWidth, bobWidth) << "the plate fits the name";
    EXPECT_NEAR(Ghost(*manager, "bob")->Root()->position().x, 2.0f, 1e-4f);
    EXPECT_EQ(engine::FindObjectsOfType<GhostAvatar>(true).size(), names.size() + 1) << "one template and a ghost each";
}

TEST_F(GhostTest, TwoLoggedOutPlayersSeeEachOtherAsAnonymous) {
    OtherPlayerPosManager* other = game::BuildPresence(engine::SceneManager::GetActiveScene(), nullptr);
    const std::string me = manager->UniqueID(), them = other->UniqueID();
    ASSERT_NE(me, them) << "each manager draws its own identity";
    // The server reports everyone here, each player included.
    const std::vector<PlayerPosInfo> everyone{At(me, 1), At(them, 2)};
    manager->HandleResult(everyone);
    other->HandleResult(everyone);
    ASSERT_EQ(manager->existingPlayers.size(), 1u);
    ASSERT_EQ(other->existingPlayers.size(), 1u);
    EXPECT_EQ(Label(Ghost(*manager, them)), "Anonymous");
    EXPECT_EQ(Label(Ghost(*other, me)), "Anonymous");
    EXPECT_NEAR(Ghost(*manager, them)->Root()->position().x, 2.0f, 1e-4f);
}

TEST_F(GhostTest, ARefusedReportKeepsTheGhostsAndTheNextReportStillGoesOut) {
    std::atomic<int> reports{0};
    std::atomic<int> mode{0};  // 0: bob is here, 1: refuse, 2: nobody is here
    const std::string withBob = Answer({At("bob", 3)}), nobody = Answer({});
    server.SetRoute([&](const Request& r) {
        if (r.path.find("playerposition") == std::string::npos) return Reply{404, "no route"};
        ++reports;
        if (mode == 1) return Reply{400, "refused"};
        return Reply{200, mode == 0 ? withBob : nobody};
    });
    RunUntil([&] { return Ghost(*manager, "bob") != nullptr; });

    mode = 1;
    const int before = reports;
    // Two more reports must leave: a refused one must not hold the next one back.
    RunUntil([&] { return reports >= before + 2; }, 6000);
    EXPECT_NE(Ghost(*manager, "bob"), nullptr) << "a refused report says nothing about who is here";

    mode = 2;
    RunUntil([&] { return Ghost(*manager, "bob") == nullptr && manager->existingPlayers.empty(); }, 6000);
    Step();  // destroyed objects go at the end of the frame
    EXPECT_EQ(engine::FindObjectsOfType<GhostAvatar>().size(), 0u) << "only the hidden template is left";
}

TEST(GhostBodyMesh, StandsWithinItsHeightAndFacesOutwards) {
    auto mesh = game::GhostBodyMesh(GhostAvatar::HEIGHT);
    ASSERT_GT(mesh->vertexCount(), 0);
    EXPECT_NEAR(mesh->bounds().max().y, GhostAvatar::HEIGHT, 1e-4f);
    EXPECT_GT(mesh->bounds().min().y, 0.0f) << "the hem floats above the floor";
    EXPECT_LT(GhostAvatar::HEIGHT, GhostAvatar::LABEL_HEIGHT) << "the name plate floats above the head";
    // Outer faces are wound clockwise seen from outside: their normal points away from the axis.
    const auto& v = mesh->vertices();
    const auto& tri = mesh->triangles();
    int outward = 0, faces = 0;
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        const engine::Vector3 a = v[tri[i]], b = v[tri[i + 1]], c = v[tri[i + 2]];
        // A face wound clockwise seen from one side has Cross(b - a, c - a) pointing to that side.
        const engine::Vector3 n = engine::Vector3::Cross(b - a, c - a);
        const engine::Vector3 centre = (a + b + c) * (1.0f / 3);
        // Out from the vertical axis, and on the dome out from its centre.
        const float domeCentre = GhostAvatar::HEIGHT - 0.32f;
        const engine::Vector3 fromAxis{centre.x, centre.y > domeCentre ? centre.y - domeCentre : 0, centre.z};
        ++faces;
        outward += engine::Vector3::Dot(n, fromAxis) > 0;
    }
    EXPECT_EQ(outward, faces);
}

}  // namespace
