// The field-of-view correction for the screen's aspect ratio.
#include "frame_fixture.h"

#include "game/frame/aspect_ratio_enforcer.h"

using namespace engine;
using frametest::FrameTest;

// Feeds the enforcer a made-up screen size and checks that it raises its event on the first frame
// and after a change, but not while the size stays the same. The size source and the event are
// static and their lambdas refer to locals, so both are cleared at the end.
TEST_F(FrameTest, AspectCorrectionFollowsTheScreenSize) {
    Vector2Int size{1920, 1080};
    game::AspectRatioEnforcer::screenSize = [&] { return size; };
    int raised = 0;
    auto id = game::AspectRatioEnforcer::FOVChanged.Add([&] { ++raised; });
    GameObject::Create("aspect")->AddComponent<game::AspectRatioEnforcer>();
    Step();
    EXPECT_FLOAT_EQ(game::AspectRatioEnforcer::FOVAdjust(), 1.0f);
    EXPECT_EQ(raised, 1);
    Step();
    EXPECT_EQ(raised, 1) << "no change, no recomputation";
    size = {1080, 1920};
    Step();
    EXPECT_FLOAT_EQ(game::AspectRatioEnforcer::FOVAdjust(), 2.0f);
    EXPECT_EQ(raised, 2);
    EXPECT_NEAR(game::AspectRatioEnforcer::ComputeFOVAdjust(1024, 768), 1.19f, 0.01f);
    // A screen wider than 16:9 gets no correction.
    EXPECT_FLOAT_EQ(game::AspectRatioEnforcer::ComputeFOVAdjust(2560, 1080), 1.0f);
    game::AspectRatioEnforcer::FOVChanged.Remove(id);
    game::AspectRatioEnforcer::screenSize = nullptr;
}
