// A recorded walk through the test room, replayed by the game program: the player ends
// in front of the test object, targeting it, at the same position on every run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/run_command.h"

namespace {

// Runs the game headless on the recording and returns its report line ("" if none).
std::string ReplayReport(int* exitCode) {
    std::string cmd = std::string(OVERPAINT_BINARY_DIR) + "/apps/overpaint --headless --no-render --scene testroom --replay " +
                      std::string(OVERPAINT_SOURCE_DIR) + "/tests/e2e/data/testroom_walk.rec 2>&1";
    testsupport::CommandRun run = testsupport::RunCommand(cmd);
    *exitCode = run.exitCode;
    const std::string& out = run.output;
    size_t at = out.find("Test room: player at ");
    if (at == std::string::npos) return out;  // shows what went wrong
    return out.substr(at, out.find('\n', at) - at);
}

TEST(TestRoomReplay, WalksToTheTestObjectAndEndsAtTheSamePositionEveryRun) {
    int first = -1, second = -1;
    std::string a = ReplayReport(&first);
    std::string b = ReplayReport(&second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(a, b);
    EXPECT_NE(a.find("targeting Test Object"), std::string::npos) << a;
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(a.c_str(), "Test room: player at (%f, %f, %f)", &x, &y, &z), 3) << a;
    // Against the plinth of the test object (centre (4, 2), one unit wide).
    EXPECT_NEAR(x, 4.0f, 0.25f);
    EXPECT_NEAR(y, 0.02f, 0.05f);
    EXPECT_NEAR(z, 1.5f - 0.5f, 0.1f);
}

}  // namespace
