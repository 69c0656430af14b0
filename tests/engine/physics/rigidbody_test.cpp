// Rigid bodies in the fixed step: gravity, landing on obstacles, impulses, drag,
// angular velocity, kinematic bodies, layer-ignored pairs and removal.
#include <cmath>

#include "physics_fixture.h"

using namespace engine;
using physicstest::PhysicsTest;

namespace {

Rigidbody* Ball(Vector3 pos, float radius = 0.5f) {
    auto* go = GameObject::Create("Ball");
    go->transform()->SetPosition(pos);
    go->AddComponent<SphereCollider>()->SetRadius(radius);
    return go->AddComponent<Rigidbody>();
}

}  // namespace

TEST_F(PhysicsTest, BodyFallsUnderGravityInFixedSteps) {
    Rigidbody* rb = Ball({0, 100, 0});
    Step(50);  // one second
    // Semi-implicit Euler: y drops by g dt² n(n+1)/2.
    float expected = 100 - 9.81f * 0.02f * 0.02f * 50 * 51 / 2;
    EXPECT_NEAR(rb->transform()->position().y, expected, 0.01f);
    EXPECT_NEAR(rb->velocity().y, -9.81f, 0.01f);
    rb->SetUseGravity(false);
    rb->SetVelocity({});
    float y = rb->transform()->position().y;
    Step(10);
    EXPECT_NEAR(rb->transform()->position().y, y, 1e-4f);
}

TEST_F(PhysicsTest, BodyComesToRestOnAStaticBox) {
    Box({0, -0.5f, 0}, {10, 1, 10});
    Rigidbody* rb = Ball({0, 3, 0});
    Step(150);
    EXPECT_NEAR(rb->transform()->position().y, 0.5f, 0.03f);
    EXPECT_LT(rb->velocity().Magnitude(), 0.05f);
}

TEST_F(PhysicsTest, ImpulseDragAndAngularVelocity) {
    Physics::SetGravity({});
    Rigidbody* rb = Ball({0, 0, 0});
    rb->SetMass(2);
    rb->AddForce({4, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f);
    rb->drag = 1;
    Step(1);
    EXPECT_NEAR(rb->velocity().x, 2.0f / 1.02f, 1e-3f);
    rb->drag = 0;
    rb->SetVelocity({});
    rb->angularDrag = 0;
    rb->SetAngularVelocity({0, 3.14159265f, 0});  // half a turn per second
    Step(25);
    // After half a second the body has turned 90 degrees about y.
    Vector3 f = rb->transform()->forward();
    EXPECT_NEAR(f.x, 1.0f, 0.02f);
    EXPECT_NEAR(f.z, 0.0f, 0.02f);
}

TEST_F(PhysicsTest, TeleportedAndKinematicBodiesFollowTheirTransform) {
    Physics::SetGravity({});
    Rigidbody* rb = Ball({0, 0, 0});
    rb->transform()->SetPosition({5, 0, 0});
    Step(1);
    EXPECT_NEAR(rb->position().x, 5.0f, 1e-4f);

    Rigidbody* pusher = Ball({-3, 10, 0});
    pusher->SetIsKinematic(true);
    Rigidbody* target = Ball({0, 10, 0});
    for (int i = 0; i < 40; ++i) {
        pusher->MovePosition(pusher->transform()->position() + Vector3{0.1f, 0, 0});
        Step(1);
    }
    EXPECT_NEAR(pusher->transform()->position().x, 1.0f, 1e-3f) << "nothing pushes a kinematic body";
    EXPECT_GT(target->transform()->position().x, 1.5f) << "a kinematic body pushes dynamic ones";
}

TEST_F(PhysicsTest, IgnoredLayersPassThroughEachOther) {
    Physics::IgnoreLayerCollision(10, 11);
    Box({0, -0.5f, 0}, {10, 1, 10}, 10);
    Rigidbody* rb = Ball({0, 1, 0});
    rb->gameObject()->layer = 11;
    Step(50);
    EXPECT_LT(rb->transform()->position().y, -1.0f);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(11, 10));
}

TEST_F(PhysicsTest, RemovingTheBodyLeavesAStillObstacle) {
    Physics::SetGravity({});
    Rigidbody* rb = Ball({0, 0, 5});
    rb->SetVelocity({0, 0, 1});
    Step(10);
    float z = rb->transform()->position().z;
    Object::Destroy(rb);
    Step(10);
    GameObject* go = GameObject::Find("Ball");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetComponent<Rigidbody>(), nullptr);
    EXPECT_NEAR(go->transform()->position().z, z, 0.03f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider(), go->GetComponent<SphereCollider>());
}

// A floor left alone for a while is not refreshed by the step; a body dropped on it
// later still lands on it, where it was placed or where it was moved to since.
TEST_F(PhysicsTest, BodiesLandOnFloorsThatStoodStillOrMovedLongBefore) {
    for (float floorMove : {0.0f, -3.0f, 2.0f}) {
        SCOPED_TRACE(floorMove);
        BoxCollider* floor = Box({0, -0.5f, 0}, {10, 1, 10});
        Step(100);
        if (floorMove != 0) floor->transform()->SetPosition({0, -0.5f + floorMove, 0});
        Step(100);
        Rigidbody* rb = Ball({0, 4 + floorMove, 0});
        Step(150);
        EXPECT_NEAR(rb->transform()->position().y, 0.5f + floorMove, 0.03f);
        EXPECT_LT(rb->velocity().Magnitude(), 0.05f);
        Object::DestroyImmediate(floor->gameObject());
        Object::DestroyImmediate(rb->gameObject());
    }
}

// A floor that moves carries what rests on it, also when it had moved before and then
// stood still long enough for it and the body on it to fall asleep.
TEST_F(PhysicsTest, RisingFloorLiftsTheBodyRestingOnIt) {
    for (bool movedBefore : {false, true}) {
        SCOPED_TRACE(movedBefore);
        BoxCollider* floor = Box({0, -0.5f, 0}, {10, 1, 10});
        if (movedBefore) {
            Step(10);
            floor->transform()->SetPosition({0, -0.6f, 0});
            Step(10);
            floor->transform()->SetPosition({0, -0.5f, 0});
        }
        Rigidbody* rb = Ball({0, 1, 0});
        Step(300);
        ASSERT_NEAR(rb->transform()->position().y, 0.5f, 0.03f);
        for (int i = 1; i <= 100; ++i) {
            floor->transform()->SetPosition({0, -0.5f + 0.02f * static_cast<float>(i), 0});
            Step();
        }
        Step(50);
        EXPECT_NEAR(rb->transform()->position().y, 2.5f, 0.05f);
        Object::DestroyImmediate(floor->gameObject());
        Object::DestroyImmediate(rb->gameObject());
    }
}
