// Arc casts: which chords are cast, where they find a wall, and the cleared miss.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "game/frame/physics_extension.h"

using namespace engine;
using game::PhysicsExtension;

namespace {

// Casts arcs against box walls and checks both the returned hit and the chords that were tried.
// SetUp puts a recorder into the static debugLine hook, so a cast with its last argument true
// leaves its chords in `lines`, in casting order. The world is reset before and after each test,
// so walls do not carry over.
class ArcCastTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        PhysicsExtension::debugLine = [this](Vector3 a, Vector3 b, Color c, float d) {
            lines.push_back({a, b, c});
            EXPECT_EQ(d, PhysicsExtension::GIZMO_DURATION);
        };
    }
    void TearDown() override {
        // The hook captures this fixture, which is gone after the test; left in place, it would
        // write into a dead vector.
        PhysicsExtension::debugLine = nullptr;
        World::Reset();
    }
    static void Wall(Vector3 pos, Vector3 size) {
        auto* go = GameObject::Create("Wall");
        go->transform()->SetPosition(pos);
        go->AddComponent<BoxCollider>()->SetSize(size);
        // No engine frame runs in these tests, so the new box is handed to the physics side here,
        // before the cast.
        Physics::SyncTransforms();
    }
    struct Line {
        Vector3 from, to;
        Color color;
    };
    std::vector<Line> lines;
};

}  // namespace

TEST_F(ArcCastTest, ResolutionOneCastsNoRayAndClearsTheHit) {
    Wall({0, 0, 0}, {10, 10, 10});
    RaycastHit hit;
    // Stale values go in first, so the zeros below prove that a miss clears the hit.
    hit.distance = 3;
    hit.point = {1, 2, 3};
    hit.normal = {0, 1, 0};
    EXPECT_FALSE(PhysicsExtension::ArcCast({0, 0, 0}, Quaternion::Identity(), 90, 0.5f, 1, Physics::ALL_LAYERS, hit, true));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.point, Vector3{});
    EXPECT_EQ(hit.normal, Vector3{});
    EXPECT_FALSE(hit.collider());
}

TEST_F(ArcCastTest, ChordsSweepFromAboveTowardsForwardAndStopShortOfIt) {
    RaycastHit hit;
    EXPECT_FALSE(PhysicsExtension::ArcCast({0, 0, 0}, Quaternion::Identity(), 90, 1, 4, Physics::ALL_LAYERS, hit, true));
    // 90 / 4 = 22.5, so the arc has points at -90, -67.5, -45 and -22.5 degrees, and three chords
    // join them.
    ASSERT_EQ(lines.size(), 3u);
    // -90 degrees about x is straight up; steps of 22.5 degrees; the last chord ends at
    // -22.5 degrees, never reaching forward.
    EXPECT_NEAR(lines[0].from.y, 1.0f, 1e-4f);
    EXPECT_NEAR(lines[0].from.z, 0.0f, 1e-4f);
    float s = std::sin(22.5f * Mathf::Deg2Rad), c = std::cos(22.5f * Mathf::Deg2Rad);
    EXPECT_NEAR(lines[2].to.y, s, 2e-3f);
    EXPECT_NEAR(lines[2].to.z, c, 2e-3f);
    for (auto& l : lines) EXPECT_EQ(l.color.r, 1.0f) << "misses are red";
    EXPECT_FALSE(hit.collider());
}

TEST_F(ArcCastTest, FindsAWallAheadWithTheFirstChordThatReachesIt) {
    // At radius 1 the arc points lie at z 0, 0.383, 0.707 and 0.924, so the second chord is the
    // first to cross the face.
    Wall({0, 0, 1.2f}, {4, 4, 1});  // face at z 0.7
    RaycastHit hit;
    Quaternion yaw = Quaternion::AngleAxis(0, Vector3::Up());
    ASSERT_TRUE(PhysicsExtension::ArcCast({0, 0, 0}, yaw, 90, 1, 4, Physics::ALL_LAYERS, hit, true));
    EXPECT_NEAR(hit.point.z, 0.7f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().color.b, 1.0f) << "the hitting chord is blue";
    // The mask holds bit 20 alone and the wall was never put on that layer, so the same arc
    // misses.
    EXPECT_FALSE(PhysicsExtension::ArcCast({0, 0, 0}, yaw, 90, 1, 4, 1u << 20, hit, false)) << "other layers only";
}
