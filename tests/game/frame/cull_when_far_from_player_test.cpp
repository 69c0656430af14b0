// Distance culling: registration, slots, slice refresh, distance modes and unloads.
#include "frame_fixture.h"

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "game/frame/cull_when_far_from_player.h"
#include "game/frame/cull_when_far_from_player_manager.h"
#include "game/frame/player_body.h"

using namespace engine;
using frametest::FrameTest;
using game::CullWhenFarFromPlayer;
using game::CullWhenFarFromPlayerManager;

namespace {
class CullTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        player = GameObject::Create("player")->transform();
        game::PlayerBody::Track(player.Get());
    }
    void TearDown() override {
        game::PlayerBody::Track(nullptr);
        FrameTest::TearDown();
    }
    CullWhenFarFromPlayer* MakeCulled(Vector3 at) {
        GameObject* go = GameObject::Create("painting");
        go->transform()->SetPosition(at);
        return go->AddComponent<CullWhenFarFromPlayer>();
    }
    Ref<Transform> player;
};
}  // namespace

TEST_F(CullTest, FarObjectIsSwitchedOffAndBackOnAtTheSceneDistance) {
    CullWhenFarFromPlayer* c = MakeCulled({100, 0, 0});
    GameObject* go = c->gameObject();
    Step();  // registers on its first frame (band 0 until measured): still on
    EXPECT_TRUE(go->activeSelf());
    Step();  // the manager has the player as reference now: band 1
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(CullWhenFarFromPlayerManager::Instance()->RegisteredCount(), 1);

    player->SetPosition({30, 0, 0});  // 70 away: inside 76
    Step();
    EXPECT_TRUE(go->activeSelf());

    player->SetPosition({20, 0, 0});  // 80 away
    Step();
    EXPECT_FALSE(go->activeSelf());
    // The player has not moved: 80 lies outside the normal 76 but inside 87, so the mode alone
    // brings the object back.
    CullWhenFarFromPlayerManager::Instance()->SetDistanceMode(true);  // 87 in the top-rated scene
    Step();
    EXPECT_TRUE(go->activeSelf());

    // A culled object keeps its sphere up to date while inactive.
    player->SetPosition({0, 0, 0});
    Step();
    EXPECT_FALSE(go->activeSelf());
    go->transform()->SetPosition({50, 0, 0});
    // Sphere positions are refreshed a slice at a time over five frames. With one object only one
    // frame in five reaches it, so five steps are needed to be sure of a refresh.
    Step(0.1, 5);
    EXPECT_TRUE(go->activeSelf());
}

TEST_F(CullTest, UnregisteringShiftsLaterSlotsDown) {
    CullWhenFarFromPlayer* a = MakeCulled({1, 0, 0});
    CullWhenFarFromPlayer* b = MakeCulled({2, 0, 0});
    CullWhenFarFromPlayer* c = MakeCulled({3, 0, 0});
    Step();
    auto* m = CullWhenFarFromPlayerManager::Instance();
    ASSERT_EQ(m->RegisteredCount(), 3);
    m->Unregister(*a);
    EXPECT_EQ(m->RegisteredCount(), 2);
    EXPECT_EQ(m->Group().boundingSphereCount(), 2);
    EXPECT_EQ(m->ObjectAt(0), b);
    EXPECT_EQ(m->ObjectAt(1), c);
    // The spheres must shift together with the objects. Each x matches its object's starting
    // position, so 2 and 3 show that slots 0 and 1 now belong to `b` and `c`.
    EXPECT_EQ(m->SphereAt(0).position.x, 2.0f);
    EXPECT_EQ(m->SphereAt(1).position.x, 3.0f);
    m->Unregister(*a);  // not registered: nothing happens
    EXPECT_EQ(m->RegisteredCount(), 2);

    // Destroyed while its scene stays loaded: it leaves by itself.
    Object::Destroy(b->gameObject());
    Step();
    EXPECT_EQ(m->RegisteredCount(), 1);
    EXPECT_EQ(m->ObjectAt(0), c);
}

TEST_F(CullTest, RefreshSlicesCoverEverySlotOverFiveFrames) {
    using P = std::pair<int, int>;
    std::vector<P> slices;
    for (int f = 0; f < 5; ++f) slices.push_back(CullWhenFarFromPlayerManager::RefreshSlice(12, f));
    // Ranges are half open and the slice size is rounded up: 12 / 5 gives 3, so four frames cover
    // all the slots and the fifth gets an empty range.
    EXPECT_EQ(slices, (std::vector<P>{{0, 3}, {3, 6}, {6, 9}, {9, 12}, {12, 12}}));
    EXPECT_EQ(CullWhenFarFromPlayerManager::RefreshSlice(0, 3), (P{0, 0}));
    EXPECT_EQ(CullWhenFarFromPlayerManager::RefreshSlice(3, 2), (P{2, 3}));
    // Three slots in slices of one are used up after frame 2, so frame 4 is clamped to an empty
    // range at the end.
    EXPECT_EQ(CullWhenFarFromPlayerManager::RefreshSlice(3, 4), (P{3, 3}));
}

TEST_F(CullTest, SceneUnloadEmptiesTheList) {
    SceneManager::RegisterScene("MainScene", [this](Scene) {
        for (int i = 0; i < 3; ++i) MakeCulled({float(i), 0, 0});
    });
    SceneManager::RegisterScene("TopRatedScene", [](Scene) {});
    SceneManager::LoadScene("MainScene");
    Step();
    auto* m = CullWhenFarFromPlayerManager::Instance();
    EXPECT_EQ(m->RegisteredCount(), 3);
    // Starts capturing before the scene change, so errors from the unload and from the frame after
    // it are both counted.
    LogCapture log;
    SceneManager::LoadScene("TopRatedScene");
    // Checked before any step: the list has to be empty as soon as the load returns, not a frame
    // later.
    EXPECT_EQ(m->RegisteredCount(), 0);
    EXPECT_EQ(m->Group().boundingSphereCount(), 0);
    Step();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}
