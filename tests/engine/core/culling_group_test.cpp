// Culling groups: distance bands against a reference, change events once per frame.
#include "core_fixture.h"

#include "engine/core/culling_group.h"

using namespace engine;
using coretest::CoreTest;

// Follows three spheres through a culling group with a single band limit at 10 and records the
// events raised while frames run. Bands are measured only once a reference point is set, and an
// event is raised only when a sphere's band differs from the one before.
TEST_F(CoreTest, CullingGroupRaisesBandChangesDuringTheFrame) {
    std::vector<BoundingSphere> spheres(8);
    CullingGroup group;
    // The group keeps reading this array: the spheres filled in below are seen without another
    // call. The vector must therefore not be resized while the group uses it.
    group.SetBoundingSpheres(spheres.data(), static_cast<int>(spheres.size()));
    group.SetBoundingDistances({10.0f});
    std::vector<CullingGroupEvent> events;
    group.onStateChanged = [&](const CullingGroupEvent& e) { events.push_back(e); };
    spheres[0] = {{5, 0, 0}, 0.01f};
    spheres[1] = {{50, 0, 0}, 0.01f};
    spheres[2] = {{10.01f, 0, 0}, 0.01f};  // exactly on the boundary: inside
    group.SetBoundingSphereCount(3);

    Step();
    EXPECT_TRUE(events.empty()) << "no reference point yet: nothing measured";

    Transform* player = GameObject::Create("player")->transform();
    group.SetDistanceReferencePoint(player);
    Step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].index, 1);
    EXPECT_EQ(events[0].previousDistance, 0);
    EXPECT_EQ(events[0].currentDistance, 1);
    EXPECT_EQ(group.GetDistance(1), 1);
    EXPECT_EQ(group.GetDistance(2), 0);

    events.clear();
    Step();
    EXPECT_TRUE(events.empty()) << "only changes are reported";

    player->SetPosition({45, 0, 0});
    // From x = 45 the centres lie 40, 5 and 34.99 away, so all three spheres change band.
    Step();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].index, 0);
    EXPECT_EQ(events[0].currentDistance, 1);
    EXPECT_EQ(events[1].index, 1);
    EXPECT_EQ(events[1].currentDistance, 0);
    EXPECT_EQ(events[2].index, 2);
    EXPECT_EQ(events[2].currentDistance, 1);

    // Slots taken out of use forget their band; reused, they start in band 0.
    group.SetBoundingSphereCount(0);
    EXPECT_EQ(group.GetDistance(0), 0);
    events.clear();
    Step();
    EXPECT_TRUE(events.empty());
}
