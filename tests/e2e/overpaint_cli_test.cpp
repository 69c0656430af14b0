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

namespace {

// The seed a run logged ("Random seed: N"), or empty.
std::string LoggedSeed(const std::string& args) {
    Result r = RunProgram(args, true);
    const std::string mark = "Random seed: ";
    size_t at = r.output.find(mark);
    if (at == std::string::npos) return {};
    size_t end = r.output.find('\n', at);
    return r.output.substr(at + mark.size(), end == std::string::npos ? std::string::npos : end - at - mark.size());
}

}  // namespace

// Every run draws its own random sequence (so players do not all see the same feed page
// first), unless a seed is given or a replay runs, which must repeat.
TEST(OverpaintProgram, EachRunSeedsItsRandomSequenceUnlessToldOtherwise) {
    std::string first = LoggedSeed("--headless --no-render --frames 1");
    std::string second = LoggedSeed("--headless --no-render --frames 1");
    std::string third = LoggedSeed("--headless --no-render --frames 1");
    ASSERT_FALSE(first.empty());
    EXPECT_FALSE(first == second && second == third) << first;
    EXPECT_EQ(LoggedSeed("--headless --no-render --frames 1 --seed 5"), "5");
    std::string replay = std::string(OVERPAINT_SOURCE_DIR) + "/tests/e2e/data/testroom_walk.rec";
    std::string replayed = LoggedSeed("--headless --no-render --frames 1 --replay " + replay);
    EXPECT_FALSE(replayed.empty());
    EXPECT_EQ(replayed, LoggedSeed("--headless --no-render --frames 1 --replay " + replay));
}
