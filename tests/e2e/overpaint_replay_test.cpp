// The game program's input recordings: --record writes one, --replay plays one frame by
// frame and quits at its end, and a broken file is refused with the line at fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/run_command.h"

namespace {

// Each test builds a command line, runs the game program as a separate process, and judges it by
// its exit code and by what it wrote to stderr. Recordings travel between test and program as
// files in the test temp directory, either recorded by the program or written by hand here. A
// replay that runs out must exit with 0, one that is refused with 2.
struct ProgramRun {
    int exitCode = -1;
    std::string errors;
};

ProgramRun Overpaint(const std::string& args) {
    // The order of the redirections matters: stderr is first pointed at the captured stdout, then
    // stdout alone is dropped. Swapped, both would go to /dev/null and errors would be empty.
    std::string cmd = std::string(OVERPAINT_BINARY_DIR) + "/apps/overpaint " + args + " 2>&1 1>/dev/null";
    testsupport::CommandRun run = testsupport::RunCommand(cmd);
    return ProgramRun{run.exitCode, run.output};
}

std::filesystem::path Temp(const std::string& name) { return std::filesystem::path(::testing::TempDir()) / name; }

void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

TEST(OverpaintReplay, RecordWritesARecordingThatReplaysToItsEnd) {
    auto file = Temp("overpaint_record.rec");
    // A file left by an earlier run could otherwise satisfy the checks below.
    std::filesystem::remove(file);
    ASSERT_EQ(Overpaint("--headless --frames 4 --record " + file.string()).exitCode, 0);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind("overpaint-input 1\n", 0), 0u) << text.str();
    EXPECT_NE(text.str().find("end 4"), std::string::npos) << text.str();
    // No --frames: the replay itself ends the run.
    EXPECT_EQ(Overpaint("--headless --replay " + file.string()).exitCode, 0);
}

TEST(OverpaintReplay, HandWrittenReplayRunsAndQuits) {
    auto file = Temp("overpaint_walk.rec");
    Write(file, "overpaint-input 1\nstep 0.02\nframe 0\nkey down W\nmouse move 640 360 25 0\nframe 30\nkey up W\n");
    EXPECT_EQ(Overpaint("--headless --replay " + file.string()).exitCode, 0);
}

TEST(OverpaintReplay, BrokenOrMissingReplayIsRefused) {
    auto file = Temp("overpaint_broken.rec");
    Write(file, "overpaint-input 1\nframe 0\nkey down Elephant\n");
    ProgramRun r = Overpaint("--headless --replay " + file.string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.errors.find("line 3: unknown key \"Elephant\""), std::string::npos) << r.errors;
    r = Overpaint("--headless --replay " + Temp("no_such_file.rec").string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.errors.find("cannot open"), std::string::npos) << r.errors;
}

}  // namespace
