// Grenades: the splat size by distance, the burst's centre kept above MIN_BURST_HEIGHT, the
// per-frame work budget (counted on a stand-in stopwatch), a burst with nothing in reach,
// the grenade's end, and the thrower's aim and pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "attractions_fixture.h"

#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "game/attractions/grenade.h"
#include "game/attractions/grenade_thrower.h"

using namespace engine;
using game::Grenade;
using game::SplatManager;

namespace {

class GrenadeTest : public attractionstest::AttractionsFixture {
protected:
    void SetUp() override {
        AttractionsFixture::SetUp();
        savedClock = Grenade::BurstClock();
    }
    void TearDown() override {
        Grenade::BurstClock() = savedClock;
        AttractionsFixture::TearDown();
    }
    // A closed room 20 x 20 x 6 around the origin on the fixture's floor.
    static void Room() {
        Box({10.1f, 3, 0}, {0.2f, 6, 20});
        Box({-10.1f, 3, 0}, {0.2f, 6, 20});
        Box({0, 3, 10.1f}, {20, 6, 0.2f});
        Box({0, 3, -10.1f}, {20, 6, 0.2f});
        Box({0, 6.1f, 0}, {20, 0.2f, 20});
    }
    // An inactive grenade template like the scenes build, with a short fuse.
    static Grenade* Template() {
        GameObject* go = GameObject::Create("Grenade");
        go->SetActive(false);
        go->layer = LayerMask::NameToLayer("Ignore Raycast");
        auto* collider = go->AddComponent<SphereCollider>();
        collider->SetRadius(0.15f);
        auto* body = go->AddComponent<Rigidbody>();
        go->AddComponent<MeshFilter>()->mesh = Mesh::Cube();
        auto* renderer = go->AddComponent<MeshRenderer>();
        GameObject* wave = GameObject::Create("Shockwave", go->transform());
        wave->AddComponent<MeshFilter>()->mesh = Mesh::Quad();
        auto* waveRenderer = wave->AddComponent<MeshRenderer>();
        waveRenderer->SetSharedMaterial(Material::Create("Unlit/Transparent"));
        wave->SetActive(false);
        auto* g = go->AddComponent<Grenade>();
        g->mainT = Ref<Transform>(go->transform());
        g->mainRigidbody = Ref<Rigidbody>(body);
        g->mainRenderer = Ref<Renderer>(renderer);
        g->mainCollider = Ref<Collider>(collider);
        g->shockwaveT = Ref<Transform>(wave->transform());
        g->shockwaveRenderer = Ref<Renderer>(waveRenderer);
        g->explodeTime = 0.2f;
        g->layerMask = Physics::ALL_LAYERS & ~LayerMask::GetMask("Ignore Raycast");
        return g;
    }
    // A live grenade at `pos`, at rest.
    static Grenade* Drop(Vector3 pos) {
        Grenade* g = Object::Instantiate(*Template(), pos, Quaternion::Identity(), static_cast<Transform*>(nullptr));
        g->gameObject()->SetActive(true);
        g->Execute({});
        return g;
    }
    // A stopwatch that moves on by `step` seconds each time it is read.
    static void CountingClock(double step) {
        auto reads = std::make_shared<double>(0);
        Grenade::BurstClock() = [reads, step] { return *reads += step; };
    }
    Grenade::Stopwatch savedClock;
};

TEST_F(GrenadeTest, SplatsShrinkFromTheCentreToTheEdgeOfReach) {
    struct Case {
        float distance, scale;
    };
    for (Case c : {Case{0, 4.2f}, Case{15, 2.7f}, Case{30, 1.2f}, Case{45, 1.2f}, Case{-1, 4.2f}, Case{7.5f, 3.45f}})
        EXPECT_NEAR(Grenade::SplatScale(c.distance), c.scale, 1e-5f) << c.distance;
}

TEST_F(GrenadeTest, ABurstBelowTheMinimumHeightSpraysFromThatHeight) {
    Room();
    CountingClock(0);  // no budget pressure: the whole burst in one frame
    Grenade* g = Drop({2, 0.2f, -3});
    g->mainRigidbody->SetIsKinematic(true);
    Frames(20);
    ASSERT_TRUE(g->burst());
    EXPECT_EQ(g->raysCast(), Grenade::SPLAT_RAYS);
    // A closed room: every ray reaches a surface.
    ASSERT_EQ(SplatManager::splatPoolIndex(), Grenade::SPLAT_RAYS);
    const Vector3 centre{2, Grenade::MIN_BURST_HEIGHT, -3};
    for (int i = 0; i < Grenade::SPLAT_RAYS; ++i) {
        const game::SplatData& e = SplatManager::Entry(i);
        const float d = (e.position - centre).Magnitude();
        ASSERT_NEAR(e.scale, Grenade::SplatScale(d), 0.01f) << "splat " << i << " at " << d;
    }
    const auto lowest = std::min_element(&SplatManager::Entry(0), &SplatManager::Entry(0) + Grenade::SPLAT_RAYS,
                                         [](const auto& a, const auto& b) { return a.position.y < b.position.y; });
    EXPECT_LT(lowest->position.y, 0.1f) << "the floor is painted too";
}

TEST_F(GrenadeTest, ABurstKeepsToItsPerFrameBudget) {
    struct Case {
        double readStep;      // stopwatch seconds per read: one read per ray after the first
        int maxRaysPerFrame;  // the budget's worth of reads, and one for rounding
    };
    for (Case c : {Case{0.001, 10}, Case{0.003, 4}, Case{0.010, 1}, Case{0.0001, 91}}) {
        SCOPED_TRACE(c.readStep);
        Room();
        CountingClock(c.readStep);
        Grenade* g = Drop({0, 2, 0});
        g->mainRigidbody->SetIsKinematic(true);
        while (!g->burst()) Frame();
        std::vector<int> perFrame;
        int before = g->raysCast();
        for (int f = 0; f < 500 && g->raysCast() < Grenade::SPLAT_RAYS; ++f) {
            Frame();
            perFrame.push_back(g->raysCast() - before);
            before = g->raysCast();
        }
        ASSERT_EQ(g->raysCast(), Grenade::SPLAT_RAYS);
        EXPECT_LE(*std::max_element(perFrame.begin(), perFrame.end()), c.maxRaysPerFrame);
        const int frames = static_cast<int>(perFrame.size());
        EXPECT_GE(frames, Grenade::SPLAT_RAYS / c.maxRaysPerFrame - 1);
        Object::DestroyImmediate(g->gameObject());
        SplatManager::ForgetAll();
    }
}

TEST_F(GrenadeTest, RaysThatReachNothingPaintNothingAndTheGrenadeGoesTwoSecondsLater) {
    CountingClock(0);
    Grenade* g = Drop({0, 200, 0});  // the floor is 200 units below, far out of reach
    g->mainRigidbody->SetIsKinematic(true);
    Ref<GameObject> go(g->gameObject());
    Frames(15);
    ASSERT_TRUE(g->burst());
    EXPECT_EQ(g->raysCast(), Grenade::SPLAT_RAYS);
    EXPECT_EQ(SplatManager::splatPoolIndex(), 0);
    EXPECT_FALSE(g->mainRenderer->enabled());
    EXPECT_FALSE(g->mainCollider->enabled());
    EXPECT_FALSE(g->mainRigidbody) << "the burst stops the grenade";
    Frames(90);
    EXPECT_TRUE(go);
    Frames(20);
    EXPECT_FALSE(go);
}

TEST_F(GrenadeTest, TheShockwaveSwellsAndFades) {
    CountingClock(0);
    Grenade* g = Drop({0, 200, 0});
    g->mainRigidbody->SetIsKinematic(true);
    while (!g->burst()) Frame();
    Transform* wave = g->shockwaveT.Get();
    EXPECT_TRUE(wave->gameObject()->activeSelf());
    Frames(30);
    EXPECT_NEAR(wave->localScale().x, Grenade::SHOCKWAVE_END_SCALE, 1e-3f);
    EXPECT_NEAR(g->shockwaveRenderer->material()->GetColor("_Color").a, 0, 1e-4f);
    EXPECT_FALSE(g->shockwaveRenderer->enabled());
}

TEST_F(GrenadeTest, TheThrowerLaunchesAheadOfItsAimAtMostOncePerInterval) {
    MakePlayer({0, 0.05f, 0});
    Settle();
    auto* thrower = player->gameObject()->AddComponent<game::GrenadeThrower>();
    Grenade* original = Template();
    original->explodeTime = 100;
    thrower->grenadeTemplate = Ref<Grenade>(original);
    thrower->mainT = player->mainCameraTransform;
    Frames(10);  // past the first throw interval of the run
    Press(Key::V);
    std::vector<Grenade*> thrown;
    for (Grenade* g : FindObjectsOfType<Grenade>())
        if (g != original) thrown.push_back(g);
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_GT(thrown[0]->transform()->position().z, 0.5f);
    EXPECT_GT(thrown[0]->mainRigidbody->velocity().z, 20) << "thrown along the view";
    // A second press within the interval throws nothing.
    thrower->lastThrowTime = Time::time();
    Frame({InputEvent::KeyDown(Key::V)});
    EXPECT_EQ(FindObjectsOfType<Grenade>().size(), 1u);
}

}  // namespace
