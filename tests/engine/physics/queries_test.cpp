// Ray casts, sphere casts and overlaps: closest hits with point, normal and distance,
// layer masks, triggers, shapes the cast starts in, and moved or disabled colliders.
#include <cmath>
#include <functional>

#include "physics_fixture.h"

using namespace engine;
using physicstest::PhysicsTest;

namespace {

// Compares each component on its own. The sphere cast checks pass a wider tolerance than the ray
// checks.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST_F(PhysicsTest, RaycastReportsTheClosestHit) {
    auto* near = Box({0, 0, 5}, {2, 2, 2});
    Box({0, 0, 10}, {2, 2, 2});
    RaycastHit hit;
    // The direction has length 2, yet the distance expected is 4 in world units: the box is
    // centred at z 5 with half size 1. The length of the direction must not scale the result.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit, 100));
    EXPECT_EQ(hit.collider(), near);
    EXPECT_EQ(hit.transform(), near->transform());
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    ExpectNear(hit.point, {0, 0, 4});
    ExpectNear(hit.normal, {0, 0, -1});
    // The single cast stops at the nearer box, while this one returns both.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100).size(), 2u);
}

TEST_F(PhysicsTest, RaycastStopsAtItsDistanceAndHonoursTheLayerMask) {
    Box({0, 0, 5}, {2, 2, 2}, 8);
    RaycastHit hit;
    // The box face is 4 units away, so 3.9 falls just short and 4.1 just reaches it.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 3.9f));
    // A miss also resets the hit, so a result from an earlier cast cannot be mistaken for a new
    // one.
    EXPECT_FALSE(hit.collider());
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.1f));
    // A mask has one bit per layer. This one has every bit set except that of layer 8, where the
    // box is.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, ~(1u << 8)));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1u << 8));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit, 100)) << "a zero direction finds nothing";
}

// The ray starts at the centre of a sphere of radius 1. That sphere is not reported, not even
// where the ray leaves it, so the first hit is the wall.
TEST_F(PhysicsTest, RayStartingInsideAShapeSeesPastIt) {
    Sphere({0, 0, 0}, 1);
    auto* wall = Box({0, 0, 5}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider(), wall);
}

TEST_F(PhysicsTest, TriggersAreHitOnlyWhenTheQueryAsks) {
    auto* trigger = Box({0, 0, 3}, {2, 2, 2});
    trigger->SetTrigger(true);
    auto* wall = Box({0, 0, 8}, {2, 2, 2});
    RaycastHit hit;
    // With no trigger argument the query follows the global setting, which at first includes
    // triggers.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider(), trigger);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Physics::ALL_LAYERS, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider(), wall);
    // Turning the global setting off changes only queries that leave the choice open; an explicit
    // Collide below still finds the trigger. The setting is static, and the fixture's SetUp
    // restores it for the next test.
    Physics::SetQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider(), wall);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Physics::ALL_LAYERS, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider(), trigger);
}

TEST_F(PhysicsTest, MovedDisabledAndDestroyedCollidersAreSeenAsTheyAre) {
    auto* box = Box({0, 0, 5}, {2, 2, 2});
    RaycastHit hit;
    box->transform()->SetPosition({0, 10, 5});
    // No frame runs here, so the new position has to be pushed to the query world by hand. The old
    // place must then be empty and the new one occupied.
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, {0, 0, 1}, hit, 100));
    box->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, 0, 1}, hit, 100));
    box->SetEnabled(true);
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, 0, 1}, hit, 100));
    Object::Destroy(box->gameObject());
    // Destroy takes effect with the frame, so one must run before the collider is gone. The hit
    // filled just before is kept on purpose to show that it does not go on pointing to a destroyed
    // collider.
    Step();
    EXPECT_FALSE(hit.collider()) << "a kept hit reads as empty once its collider is gone";
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, 0, 1}, hit, 100));
}

TEST_F(PhysicsTest, WorldScaleAndCentreShapeTheCollider) {
    auto* box = Box({0, 0, 5}, {1, 1, 1});
    // The scale must reach both the size and the centre offset. If only the size grew, the centre
    // would lie at z 5.5 and the distance would be 3.5 instead of 5.
    box->transform()->SetLocalScale({4, 4, 4});
    box->SetCenter({0, 0, 0.5f});  // local units: 2 world units forward
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);  // centre at z 7, half size 2
}

TEST_F(PhysicsTest, MeshCollidersAreHitFromTheFrontOnly) {
    auto* go = GameObject::Create("Quad");
    go->transform()->SetPosition({0, 0, 5});
    auto* mesh = go->AddComponent<MeshCollider>();
    // A quad in the z = 0 plane whose front faces -z.
    mesh->SetMesh({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, {0, 1, 2, 0, 2, 3});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    ExpectNear(hit.normal, {0, 0, -1});
    // This ray comes from behind, along the normal's direction, and passes through.
    EXPECT_FALSE(Physics::Raycast({0, 0, 10}, {0, 0, -1}, hit, 100));
}

TEST_F(PhysicsTest, SphereCastReportsCentreDistanceAndContact) {
    auto* wall = Box({0, 0, 5}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider(), wall);
    // The distance is how far the sphere's centre travels, not how far away the contact is: the
    // face is at z 4 and the radius is 0.5, so the centre stops at 3.5.
    EXPECT_NEAR(hit.distance, 3.5f, 0.01f);
    ExpectNear(hit.point, {0, 0, 4}, 0.01f);
    ExpectNear(hit.normal, {0, 0, -1}, 0.01f);
    // A thin ray beside the box misses; the sphere still touches it.
    EXPECT_FALSE(Physics::Raycast({1.4f, 0, 0}, {0, 0, 1}, 100));
    // The box ends at x 1. A sphere centred at 1.4 reaches in to 0.9 and touches it; one centred
    // at 1.6 reaches only 1.1 and misses.
    EXPECT_TRUE(Physics::SphereCast({1.4f, 0, 0}, 0.5f, {0, 0, 1}, hit, 100));
    EXPECT_FALSE(Physics::SphereCast({1.6f, 0, 0}, 0.5f, {0, 0, 1}, hit, 100));
    // The limit applies to the centre's travel too, and 3.0 is less than the 3.5 needed.
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 3.0f));
}

TEST_F(PhysicsTest, SphereCastIgnoresShapesItStartsIn) {
    Sphere({0, 0, 0}, 1);
    auto* wall = Box({0, 0, 5}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider(), wall);
}

TEST_F(PhysicsTest, OverlapSphereFindsTouchingColliders) {
    auto* a = Box({0, 0, 0}, {1, 1, 1});
    auto* b = Sphere({2, 0, 0}, 0.5f);
    Box({10, 0, 0}, {1, 1, 1});
    // Both neighbours have their nearest surface 0.5 from the centre, inside the radius of 0.6,
    // while the third box begins at x 9.5. The checks also fix the order of the results: here, the
    // order of creation.
    auto found = Physics::OverlapSphere({1, 0, 0}, 0.6f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], a);
    EXPECT_EQ(found[1], b);
    EXPECT_FALSE(Physics::CheckSphere({5, 0, 0}, 1));
}

TEST_F(PhysicsTest, CapsulesAndCompoundBodiesAreHitOnTheRightShape) {
    auto* go = GameObject::Create("Capsule");
    go->transform()->SetPosition({0, 0, 5});
    auto* cap = go->AddComponent<CapsuleCollider>();
    cap->SetRadius(0.5f);
    cap->SetHeight(3);
    cap->SetDirection(0);  // lying along x: reaches x = ±1.5
    RaycastHit hit;
    // The height of 3 includes the round ends, so x 1.2 still meets one of them and 1.6 passes
    // outside. The last ray passes above, since 0.6 exceeds the radius.
    EXPECT_TRUE(Physics::Raycast({1.2f, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_FALSE(Physics::Raycast({1.6f, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_FALSE(Physics::Raycast({0, 0.6f, 0}, {0, 0, 1}, hit, 100));

    // Gravity is off so that the body is still at y 0 after the step that follows.
    Physics::SetGravity({});
    auto* body = GameObject::Create("Body");
    body->transform()->SetPosition({10, 0, 5});
    auto* left = body->AddComponent<BoxCollider>();
    left->SetCenter({-1, 0, 0});
    auto* right = body->AddComponent<SphereCollider>();
    right->SetCenter({1, 0, 0});
    body->AddComponent<Rigidbody>();
    Step(1);
    // One body carries two shapes, with centres at world x 9 and 11. The hit must name the shape
    // that was struck, but the rigidbody they share.
    ASSERT_TRUE(Physics::Raycast({9, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider(), left);
    EXPECT_EQ(hit.rigidbody(), body->GetComponent<Rigidbody>());
    ASSERT_TRUE(Physics::Raycast({11, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider(), right);
}

// Obstacles that stay still are not re-placed each frame, so every way a collider's world
// pose or scale can change (its own transform, a parent's or grandparent's, a new
// parent) must still reach the query world at the next frame.
TEST_F(PhysicsTest, ObstaclesFollowEveryChangeOfTheirTransformsAndParents) {
    struct Case {
        const char* name;
        // Receives all four transforms so that rows can share one signature; each row changes just
        // one of them.
        std::function<void(Transform& box, Transform& parent, Transform& grandparent, Transform& other)> change;
        Vector3 rayOrigin;  // a ray along +z from here hits the box only after the change
    };
    // Each origin follows from where the change puts the box. Turning the grandparent 90 degrees
    // about y takes (0, 0, 5) to (5, 0, 0), so that ray runs along x 5. Scaling the parent by 4
    // puts the box at z 20 with half size 2, so a ray at y 1.5 now hits where half size 0.5 let it
    // pass.
    const Case cases[] = {
        {"own position", [](Transform& b, Transform&, Transform&, Transform&) { b.SetLocalPosition({0, 10, 5}); },
         {0, 10, 0}},
        {"parent position", [](Transform&, Transform& p, Transform&, Transform&) { p.SetLocalPosition({0, 10, 0}); },
         {0, 10, 0}},
        {"grandparent rotation",
         [](Transform&, Transform&, Transform& g, Transform&) { g.SetLocalRotation(Quaternion::Euler({0, 90, 0})); },
         {5, 0, -5}},
        {"parent scale", [](Transform&, Transform& p, Transform&, Transform&) { p.SetLocalScale({4, 4, 4}); },
         {0, 1.5f, 0}},
        {"new parent", [](Transform& b, Transform&, Transform&, Transform& o) { b.SetParent(&o, false); },
         {0, -20, 0}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto* grandparent = GameObject::Create("grandparent");
        auto* parent = GameObject::Create("parent", grandparent->transform());
        auto* other = GameObject::Create("other");
        other->transform()->SetPosition({0, -20, 0});
        BoxCollider* box = Box({0, 0, 5}, {1, 1, 1});
        box->transform()->SetParent(parent->transform(), false);
        box->transform()->SetLocalPosition({0, 0, 5});
        // Several frames without a change let the box count as standing still before it is moved.
        Step(3);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
        // The ray must miss beforehand, otherwise the hit after the change would prove nothing.
        ASSERT_FALSE(Physics::Raycast(tc.rayOrigin, {0, 0, 1}, hit, 100));
        tc.change(*box->transform(), *parent->transform(), *grandparent->transform(), *other->transform());
        // A single frame has to be enough, with no call to SyncTransforms.
        Step();
        EXPECT_TRUE(Physics::Raycast(tc.rayOrigin, {0, 0, 1}, hit, 100));
        EXPECT_EQ(hit.collider(), box);
        // The box first: it is a child of either tree by now.
        Object::DestroyImmediate(box->gameObject());
        Object::DestroyImmediate(grandparent);
        Object::DestroyImmediate(other);
    }
}
