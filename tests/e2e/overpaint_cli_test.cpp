// Runs the built game program: a short headless run, the usage text, and a bad flag.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_command.h"

namespace {

struct Result {
    int exitCode = -1;
    std::string output;  // stdout, or stderr when asked
};

Result RunProgram(const std::string& args, bool captureStderr = false) {
    std::string cmd = std::string(OVERPAINT_BINARY_DIR) + "/apps/overpaint " + args;
    cmd += captureStderr ? " 2>&1 1>/dev/null" : " 2>/dev/null";
    testsupport::CommandRun run = testsupport::RunCommand(cmd);
    return Result{run.exitCode, run.output};
}

}  // namespace

TEST(OverpaintProgram, HeadlessRunsFramesAndExitsZero) {
    EXPECT_EQ(RunProgram("--headless --frames 5").exitCode, 0);
}

TEST(OverpaintProgram, HelpPrintsUsage) {
    Result r = RunProgram("--help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find("--headless"), std::string::npos);
    EXPECT_NE(r.output.find("--frames"), std::string::npos);
}

TEST(OverpaintProgram, UnknownFlagPrintsUsageToStderrAndExitsTwo) {
    Result r = RunProgram("--no-such-flag", true);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("--headless"), std::string::npos);
    EXPECT_EQ(RunProgram("--frames minus").exitCode, 2);
    EXPECT_EQ(RunProgram("--headless --scene NoSuchScene --frames 1").exitCode, 2);
}
