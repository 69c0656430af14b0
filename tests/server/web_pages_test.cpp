// The viewer and user pages, loaded in headless Chromium from a real server on
// loopback: the painting is shown (its pixels appear in a screenshot) with both
// painters' names.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/image/png_codec.h"
#include "server/sqlite/sqlite_storage.h"
#include "server_test_support.h"

namespace servertest {
namespace {

// Checks the finished pages through a real browser rather than by reading the server's replies.
// RunChromium runs one browser process per call and hands back what it printed. The test signs two
// painters up, uploads a blue first step and an orange completion, then looks at the viewer page
// twice, once as a DOM dump and once as a screenshot, and at the second painter's user page once.
// The upload order matters, since the reply to the second upload supplies the id used in the page
// addresses.
const char* CHROMIUM = "/usr/bin/chromium";

// Runs Chromium headless on `url` with `extra` flags; returns its standard output.
std::string RunChromium(const std::string& url, const std::vector<std::string>& extra, const std::string& profile) {
    // coreutils' timeout ends a Chromium that hangs, so the test cannot.
    std::vector<std::string> argv = {"/usr/bin/timeout", "-s", "KILL", "90", CHROMIUM,
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile};
    // Chromium refuses to start as root with its sandbox on, as happens in many containers.
    if (geteuid() == 0) argv.push_back("--no-sandbox");
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(url);
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeFd[1], 1);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        close(pipeFd[0]);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent must drop its copy of the write end, or read would never report end of file and
    // the loop below would hang.
    close(pipeFd[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFd[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    close(pipeFd[0]);
    int status = 0;
    // Reaping comes after the pipe is drained: waiting first could deadlock, with the child
    // blocked on a full pipe. The status is not used, so callers judge a run by its output.
    waitpid(child, &status, 0);
    return out;
}

TEST(WebPagesTest, ViewerPageInChromiumShowsThePaintingAndBothNames) {
    if (access(CHROMIUM, X_OK) != 0) GTEST_SKIP() << "Chromium is not installed at " << CHROMIUM;
    TempDir dir, profile;
    auto store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", servertest::TestUserIdKey());
    LoopbackServer srv(*store, dir.Path());
    GameClient ann(srv.Port()), bob(srv.Port());
    ASSERT_EQ(ann.SignUp("ann.painter", "ann@example.org", "password-ann").status, 200);
    ASSERT_EQ(bob.SignUp("bob_finisher", "bob@example.org", "password-bob").status, 200);
    // Step one is a pure blue canvas; the completion a pure orange one.
    auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> px(512 * 512 * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = r;
            px[i + 1] = g;
            px[i + 2] = b;
            px[i + 3] = 255;
        }
        return AsString(engine::EncodePng(px, 512, 512).bytes);
    };
    ASSERT_EQ(ann.PostPng("upload/1/1_1_2", solid(20, 40, 230)).status, 200);
    HttpReply done = bob.PostPng("upload/2/1_1_2", solid(250, 140, 10));
    ASSERT_EQ(done.status, 200);
    std::string url = srv.BaseUrl() + "view/" + done.body;

    // The three runs use separate profile folders (a, b and c), so none meets a profile lock or
    // state left by another.
    std::string dom = RunChromium(url, {"--dump-dom"}, profile.Path() + "/a");
    ASSERT_FALSE(dom.empty()) << "Chromium printed nothing";
    EXPECT_NE(dom.find("ann.painter"), std::string::npos) << dom;
    EXPECT_NE(dom.find("bob_finisher"), std::string::npos) << dom;
    EXPECT_NE(dom.find("id=\"painting\""), std::string::npos);
    EXPECT_NE(dom.find("id=\"original\""), std::string::npos);

    std::string shot = profile.Path() + "/shot.png";
    RunChromium(url, {"--screenshot=" + shot, "--window-size=1000,1400", "--hide-scrollbars"},
                profile.Path() + "/b");
    std::ifstream in(shot, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = engine::DecodePng(bytes);
    ASSERT_TRUE(image.Ok()) << image.error;
    size_t orange = 0, blue = 0;
    for (size_t i = 0; i < image.image.rgba.size(); i += 4) {
        const uint8_t* p = &image.image.rgba[i];
        // The windows sit around the uploaded colours, (250, 140, 10) here and (20, 40, 230)
        // below, with up to 15 of slack per channel for scaling and colour handling.
        if (p[0] > 235 && p[1] > 125 && p[1] < 155 && p[2] < 30) ++orange;
        if (p[0] < 35 && p[1] > 25 && p[1] < 55 && p[2] > 215) ++blue;
    }
    // A full-size painting has 512 * 512 = 262144 pixels, so the limit still passes when the page
    // shows it somewhat smaller.
    EXPECT_GT(orange, 100000u) << "the completed painting is not on the page";
    EXPECT_GT(blue, 100000u) << "the step-one painting is not on the page";

    std::string userDom = RunChromium(srv.BaseUrl() + "user/bob_finisher", {"--dump-dom"}, profile.Path() + "/c");
    EXPECT_NE(userDom.find("bob_finisher"), std::string::npos);
    EXPECT_NE(userDom.find("view/" + done.body), std::string::npos);
}

}  // namespace
}  // namespace servertest
