// The one-off start-up steps.
#include "../frame/frame_fixture.h"

#include "engine/core/game_object.h"
#include "game/scenes/platform_initializer.h"

using namespace engine;
using frametest::FrameTest;

// Checks that the initializer is not yet finished after one step and is finished after the second,
// so callers must allow two.
TEST_F(FrameTest, PlatformInitializerRunsItsStepsOnItsFirstFrame) {
    auto* init = GameObject::Create("init")->AddComponent<game::PlatformInitializer>();
    Step();
    EXPECT_FALSE(init->Finished());
    Step();
    EXPECT_TRUE(init->Finished());
}
