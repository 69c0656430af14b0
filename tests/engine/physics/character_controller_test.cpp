// The character capsule: landing and grounded state, walls, ceilings, steps, slopes,
// the collider-hit callback and the velocity of a move.
#include <cmath>
#include <vector>

#include "engine/physics/character_controller.h"
#include "engine/physics/physics_callbacks.h"
#include "physics_fixture.h"

using namespace engine;
using physicstest::PhysicsTest;

namespace {

// The capsule is 2 high with its centre 1 above the transform, so the transform's position marks
// the feet and the heights checked below are foot heights. The character starts 0.5 above the
// floor, not yet grounded.
class ControllerTest : public PhysicsTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, because it creates the engine in which the floor and
        // the character are then built.
        PhysicsTest::SetUp();
        Box({0, -0.5f, 0}, {40, 1, 40});  // floor, top at y 0
        auto* go = GameObject::Create("Character");
        cc = go->AddComponent<CharacterController>();
        cc->SetHeight(2);
        cc->SetRadius(0.5f);
        cc->SetCenter({0, 1, 0});
        go->transform()->SetPosition({0, 0.5f, 0});
    }
    // Moves once per frame for `frames` frames of 0.02 s with the given velocity.
    CollisionFlags Walk(Vector3 velocity, int frames) {
        // Only the flags of the last move are returned; contacts made on earlier frames are lost,
        // and zero frames give None. Each move comes after a frame has run.
        CollisionFlags f = CollisionFlags::None;
        for (int i = 0; i < frames; ++i) {
            Step(1);
            f = cc->Move(velocity * 0.02f);
        }
        return f;
    }
    Vector3 Pos() const { return cc->transform()->position(); }
    CharacterController* cc = nullptr;
};

}  // namespace

TEST_F(ControllerTest, FallsLandsAndStaysGrounded) {
    EXPECT_FALSE(cc->isGrounded());
    // Ten frames at -10 ask for 2 units of fall, more than the 0.5 gap, so the floor cuts the move
    // short and the feet rest one skin width above it.
    CollisionFlags f = Walk({0, -10, 0}, 10);
    EXPECT_EQ(f, CollisionFlags::Below);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(Pos().y, cc->skinWidth, 0.005f);
    EXPECT_NEAR(cc->velocity().y, 0.0f, 0.3f);
    // Jumping leaves the ground.
    f = cc->Move({0, 0.1f, 0});
    EXPECT_EQ(f, CollisionFlags::None);
    EXPECT_FALSE(cc->isGrounded());
}

TEST_F(ControllerTest, WallStopsAndSlidesAndReportsSides) {
    Box({0, 2, 3}, {20, 4, 1});  // wall face at z 2.5
    Walk({0, -10, 0}, 5);
    // The constant downward speed keeps the capsule pressed on the floor, which is why Below is
    // expected together with Sides. The capsule's centre stops one radius plus the skin width
    // before the wall face.
    CollisionFlags f = Walk({0, -10, 5}, 50);
    EXPECT_TRUE(HasFlag(f, CollisionFlags::Sides));
    EXPECT_TRUE(HasFlag(f, CollisionFlags::Below));
    EXPECT_NEAR(Pos().z, 2.5f - 0.5f - cc->skinWidth, 0.01f);
    // Walking diagonally into it slides along it.
    float x = Pos().x;
    Walk({3, -10, 3}, 20);
    // The wall takes only the z part of the motion; the full x part remains, 3 * 0.02 * 20 = 1.2
    // units.
    EXPECT_NEAR(Pos().x - x, 3 * 0.02f * 20, 0.05f);
    EXPECT_NEAR(Pos().z, 2.5f - 0.5f - cc->skinWidth, 0.01f);
}

TEST_F(ControllerTest, CeilingReportsAbove) {
    Box({0, 3.5f, 0}, {10, 1, 10});  // underside at y 3
    Walk({0, -10, 0}, 5);
    CollisionFlags f = cc->Move({0, 2, 0});
    EXPECT_EQ(f, CollisionFlags::Above);
    // The feet position plus the height of 2 is the top of the capsule.
    EXPECT_NEAR(Pos().y + 2, 3 - cc->skinWidth, 0.01f);
}

TEST_F(ControllerTest, ClimbsStepsUpToTheStepOffsetOnly) {
    cc->stepOffset = 0.3f;
    Box({0, 0.1f, 3}, {4, 0.2f, 2});    // a 0.2 step ahead
    Box({10, 0.25f, 3}, {4, 0.5f, 2});  // a 0.5 step further along x
    Walk({0, -10, 0}, 5);
    Walk({0, -10, 4}, 50);
    EXPECT_NEAR(Pos().y, 0.2f + cc->skinWidth, 0.02f);
    // Fifty frames at speed 4 cover 4 units, enough to be standing on the step, which spans z 2 to
    // 4.
    EXPECT_GT(Pos().z, 3.0f);
    cc->transform()->SetPosition({10, 0.02f, 0});
    Walk({0, -10, 4}, 50);
    EXPECT_NEAR(Pos().y, cc->skinWidth, 0.02f);
    EXPECT_LT(Pos().z, 2 - 0.5f);  // held back at the edge
}

TEST_F(ControllerTest, WalksUpGentleSlopesButNotSteepOnes) {
    cc->slopeLimit = 45;
    auto ramp = [&](float x, float degrees) {
        auto* b = Box({x, 0, 8}, {3, 0.5f, 12});
        // A positive angle about x turns forward downwards, so the negated angle makes the ramp
        // rise towards +z.
        b->transform()->SetRotation(Quaternion::AngleAxis(-degrees, Vector3::Right()));
    };
    ramp(0, 30);
    ramp(10, 60);
    Walk({0, -10, 0}, 5);
    Walk({0, -10, 4}, 150);
    // The ramp's surface rises out of the floor near z 7.5.
    EXPECT_GT(Pos().z, 11.5f);
    EXPECT_GT(Pos().y, 1.8f) << "climbed the 30 degree ramp";
    cc->transform()->SetPosition({10, 0.02f, 0});
    Walk({0, -10, 0}, 5);
    Walk({0, -10, 4}, 150);
    EXPECT_LT(Pos().y, 0.5f) << "held back by the 60 degree ramp";
}

TEST_F(ControllerTest, ReportsEveryColliderItTouches) {
    // Without gravity the crate stays hanging at y 1, in the path of the capsule.
    Physics::SetGravity({});
    auto* go = GameObject::Create("Crate");
    go->transform()->SetPosition({0, 1, 3});
    go->AddComponent<BoxCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    std::vector<Collider*> touched;
    cc->onColliderHit = [&](const ControllerColliderHit& hit) {
        touched.push_back(hit.collider());
        // The floor has no rigidbody, so the null check is needed before pushing. The crate gets
        // an impulse along the controller's own velocity, which the final check sees as motion
        // towards +z.
        if (hit.rigidbody()) hit.rigidbody()->AddForceAtPosition(cc->velocity() * 0.1f, hit.point, ForceMode::Impulse);
        EXPECT_EQ(hit.controller, cc);
    };
    Walk({0, -10, 0}, 5);
    Walk({0, -10, 5}, 20);
    ASSERT_FALSE(touched.empty());
    EXPECT_EQ(touched.front()->gameObject()->name, "Box");  // the floor
    bool crate = false;
    for (Collider* c : touched) crate |= c && c->gameObject() == go;
    EXPECT_TRUE(crate);
    EXPECT_GT(rb->velocity().z, 0.0f);
}

TEST_F(ControllerTest, DisabledControllerDoesNotMove) {
    cc->SetEnabled(false);
    Vector3 before = Pos();
    EXPECT_EQ(cc->Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(Pos(), before);
    RaycastHit hit;
    // The capsule's near side is at z -0.5, 4.5 units from the ray's start, so a length of 4.8
    // would reach it if the disabled controller were still seen by queries.
    EXPECT_FALSE(Physics::Raycast({0, 1.5f, -5}, {0, 0, 1}, hit, 4.8f));
    cc->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast({0, 1.5f, -5}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(hit.collider(), cc);
}

namespace {
// Being a component lets it be attached to the zone's object; the callback interface lets it
// receive that object's trigger events.
struct Counter : Component, PhysicsCallbacks {
    int enters = 0, exits = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
};
}  // namespace

TEST_F(ControllerTest, PassesThroughTriggersThatStillSeeIt) {
    auto* zone = Box({0, 1, 3}, {4, 2, 1});
    zone->SetTrigger(true);
    auto* counter = zone->gameObject()->AddComponent<Counter>();
    Walk({0, -10, 0}, 5);
    // Sixty frames at speed 5 cover 6 units. The zone spans z 2.5 to 3.5, so the capsule overlaps
    // it for many frames and leaves it completely, yet one enter and one exit are expected.
    Walk({0, -10, 5}, 60);
    EXPECT_GT(Pos().z, 4.5f) << "walked through";
    EXPECT_EQ(counter->enters, 1);
    EXPECT_EQ(counter->exits, 1);
}
