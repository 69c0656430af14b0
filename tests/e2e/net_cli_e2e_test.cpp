// The road of a painting through the command-line client and a real overpaint-server on
// loopback: A uploads a step-one painting, B finds it in the feed and completes it, C
// likes it, A's record shows the like, the painting is in the top list, and three
// reports hide it. Each player is a separate profile folder, so each is its own client.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/image/png_codec.h"
#include "tests/support/loopback_port.h"

// Runs the built command-line client as separate processes against a server process and checks
// their exit codes and output. The fixture gives each test a fresh temporary folder and its own
// server on a free loopback port, and stops the server before deleting the folder. Spawn starts a
// program with its output sent to files; RunCli waits for it to end and reads those files back
// into a CliRun, whose JSON the tests inspect. Cli adds the fixture's server address and a
// per-player profile folder, so what a player does in one run carries over to the next only
// through disk and server.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string CLI = std::string(OVERPAINT_BINARY_DIR) + "/apps/overpaint-cli";
const std::string SERVER = std::string(OVERPAINT_BINARY_DIR) + "/apps/overpaint-server";

// exitCode stays -1 when the program could not be started or was ended by a signal, so it matches
// none of the codes the tests expect.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    json Json() const {
        // With exceptions turned off, bad output gives a discarded value, and the test fails with
        // the text it got instead of a parse error.
        json j = json::parse(out, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "not JSON: " << out << "\n" << err;
        return j;
    }
};

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Starts `args` with stdout and stderr sent to files; returns the process id. `xdgDataHome`,
// when given, replaces the data directory the program sees.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& outFile, const fs::path& errFile,
            const std::string& xdgDataHome = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so a program that tries to read it meets end of file instead of
    // waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Truncating matters because each client run reuses the same two files; a short output would
    // otherwise keep the tail of a longer one.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    // The pointers borrow the strings in args, which outlive the spawn call; the list must end
    // with a null pointer.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    // rfind with position 0 is a prefix test. The inherited XDG_DATA_HOME is left out when a
    // replacement is given, so the program never sees two entries for it.
    for (char** e = environ; *e; ++e)
        if (xdgDataHome.empty() || std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0) envText.emplace_back(*e);
    if (!xdgDataHome.empty()) envText.push_back("XDG_DATA_HOME=" + xdgDataHome);
    std::vector<char*> env;
    // Pointers are taken only once envText is complete, since adding to it could move the strings
    // and leave earlier pointers dangling.
    for (auto& e : envText) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than setting errno, and does not search PATH, so
    // argv[0] must be a path. A failure is reported to the caller as -1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A completed connection shows that the server is listening; nothing is sent over it.
bool CanConnect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

void WritePng(const fs::path& path, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba(512 * 512 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        // A row takes 512 * 4 = 2048 bytes, so i / 4096 rises by one every two rows, from 0 to
        // 255. With g = 40 the first two rows get 40, the next two 40 ^ 1 = 41, the last two 40 ^
        // 255 = 215.
        rgba[i + 1] = static_cast<uint8_t>(g ^ (i / 4096));
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    auto png = engine::EncodePng(rgba, 512, 512);
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // client reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.bytes.data()),
                                                static_cast<std::streamsize>(png.bytes.size()));
}

bool ListHas(const json& list, const std::string& id) {
    // A missing key reads as null through operator[], and so counts as a list without the id.
    if (!list.is_array()) return false;
    for (const auto& p : list)
        if (p.value("id", "") == id) return true;
    return false;
}

class NetCliEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping leaves SetUp before dir is set, but TearDown still runs; hence its check for an
        // empty dir.
        if (!fs::exists(CLI) || !fs::exists(SERVER)) GTEST_SKIP() << "overpaint-cli or overpaint-server not built";
        // The process id keeps test processes running at the same time apart; remove_all clears
        // what an earlier process with the same id left behind.
        dir = fs::temp_directory_path() / ("overpaint-net-e2e-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        // Another program can take the port between finding it free and the server binding it, so
        // up to five ports are tried.
        for (int attempt = 0; attempt < 5 && serverPid <= 0; ++attempt) {
            port = testsupport::FreeLoopbackPort();
            serverPid = Spawn({SERVER, "--listen", "127.0.0.1:" + std::to_string(port), "--data", (dir / "data").string(),
                               "--threads", "2"},
                              dir / "server.out", dir / "server.err");
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (serverPid > 0 && !CanConnect(port) && std::chrono::steady_clock::now() < deadline) {
                int status = 0;
                // WNOHANG returns at once. It yields the pid only if the server has already
                // exited, which ends the wait early and lets the next attempt begin.
                if (waitpid(serverPid, &status, WNOHANG) == serverPid) serverPid = -1;  // port taken meanwhile
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // A server that runs but accepts no connection within ten seconds is stopped, which
            // resets serverPid so the loop tries again.
            if (serverPid > 0 && !CanConnect(port)) StopServer();
        }
        ASSERT_GT(serverPid, 0) << "overpaint-server did not start:\n" << ReadFile(dir / "server.err");
    }
    void TearDown() override {
        StopServer();
        if (!dir.empty()) fs::remove_all(dir);
    }
    void StopServer() {
        if (serverPid <= 0) return;
        // Waiting after SIGTERM ensures the server has exited before its data folder is removed.
        // Resetting serverPid makes a second call do nothing, rather than signal a process id that
        // may have been reused.
        kill(serverPid, SIGTERM);
        int status = 0;
        waitpid(serverPid, &status, 0);
        serverPid = -1;
    }

    // Runs the client as `player` (its own profile folder).
    CliRun Cli(const std::string& player, std::vector<std::string> args) {
        std::vector<std::string> all{CLI, "--server", "http://127.0.0.1:" + std::to_string(port) + "/", "--profile",
                                     (dir / ("profile-" + player)).string()};
        all.insert(all.end(), args.begin(), args.end());
        return RunCli(all);
    }
    CliRun RunCli(const std::vector<std::string>& all, const std::string& xdgDataHome = {}) {
        // The output files are shared by all runs of a test, so runs must follow one another; the
        // blocking waitpid below sees to that.
        fs::path out = dir / "cli.out", err = dir / "cli.err";
        CliRun r;
        pid_t pid = Spawn(all, out, err, xdgDataHome);
        if (pid <= 0) return r;
        int status = 0;
        waitpid(pid, &status, 0);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadFile(out);
        r.err = ReadFile(err);
        return r;
    }

    fs::path dir;
    int port = 0;
    pid_t serverPid = -1;
};

TEST_F(NetCliEndToEnd, RoadOfAPainting) {
    WritePng(dir / "step1.png", 220, 40, 40);
    WritePng(dir / "step2.png", 40, 40, 220);
    for (const char* name : {"ann", "ben", "cat"}) {
        CliRun r = Cli(name, {"signup", name, std::string(name) + "@example.org", std::string("pass-of-") + name + "-123"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.Json()["user"]["username"], name);
        EXPECT_FALSE(r.Json()["user"].contains("id")) << "the user id is a secret";
        // The password must not be echoed on either stream; every password here starts with this
        // text.
        EXPECT_EQ(r.out.find("pass-of-"), std::string::npos);
        EXPECT_EQ(r.err.find("pass-of-"), std::string::npos);
    }

    // A paints step one.
    CliRun upload = Cli("ann", {"upload-step1", (dir / "step1.png").string()});
    ASSERT_EQ(upload.exitCode, 0) << upload.err;
    std::string step1Id = upload.Json()["id"];

    // B finds it among the step-one paintings of the first feed pages and completes it.
    bool found = false;
    // Looks through pages 0 to 4 and stops at the first that lists the painting.
    for (int page = 0; page < 5 && !found; ++page) {
        CliRun feed = Cli("ben", {"feed", "--page", std::to_string(page)});
        ASSERT_EQ(feed.exitCode, 0) << feed.err;
        found = ListHas(feed.Json()["step1"], step1Id);
    }
    ASSERT_TRUE(found) << "B never saw A's step-one painting";
    CliRun own = Cli("ann", {"feed", "--page", "0"});
    EXPECT_FALSE(ListHas(own.Json()["step1"], step1Id)) << "A is handed its own step-one painting";

    CliRun complete = Cli("ben", {"complete", step1Id, (dir / "step2.png").string()});
    ASSERT_EQ(complete.exitCode, 0) << complete.err;
    std::string finalId = complete.Json()["id"];
    ASSERT_FALSE(finalId.empty());

    CliRun piece = Cli("cat", {"piece", finalId});
    ASSERT_EQ(piece.exitCode, 0) << piece.err;
    EXPECT_EQ(piece.Json()["creator1Username"], "ann");
    EXPECT_EQ(piece.Json()["creator2Username"], "ben");

    // C likes it; A's record shows the like in its feed.
    CliRun like = Cli("cat", {"like", finalId});
    ASSERT_EQ(like.exitCode, 0) << like.err;
    CliRun whoami = Cli("ann", {"whoami"});
    ASSERT_EQ(whoami.exitCode, 0) << whoami.err;
    bool liked = false;
    // Kept in a named variable because the loop walks a reference into it; a temporary from Json()
    // could be gone before the first entry is read.
    json record = whoami.Json();
    for (const auto& entry : record["user"]["feed"])
        if (entry.value("pieceId", "") == finalId && entry.value("count", 0) == 1) liked = true;
    EXPECT_TRUE(liked) << whoami.out;

    // It is in the top list, of all time and of this week.
    CliRun top = Cli("cat", {"top"});
    ASSERT_EQ(top.exitCode, 0) << top.err;
    EXPECT_TRUE(ListHas(top.Json(), finalId)) << top.out;
    CliRun week = Cli("cat", {"top", "--period", "week"});
    EXPECT_TRUE(ListHas(week.Json(), finalId)) << week.out;

    // Three reports from three players hide it from every list.
    for (const char* name : {"ann", "ben", "cat"}) {
        // The two painters count among the three reporters, so their reports on their own painting
        // must be accepted too.
        CliRun report = Cli(name, {"report", finalId});
        ASSERT_EQ(report.exitCode, 0) << report.err;
    }
    CliRun after = Cli("cat", {"top"});
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_FALSE(ListHas(after.Json(), finalId)) << after.out;
    for (int page = 0; page < 5; ++page) {
        CliRun feed = Cli("cat", {"feed", "--page", std::to_string(page)});
        EXPECT_FALSE(ListHas(feed.Json()["step2"], finalId)) << "page " << page;
    }
}

TEST_F(NetCliEndToEnd, ErrorsGoToStderrWithNonZeroExit) {
    // Nobody has signed up in this test. Across these calls, exit code 1 means the request failed
    // or was refused and 2 means the arguments were wrong.
    CliRun badLogin = Cli("nobody", {"login", "nobody@example.org", "not-the-password"});
    EXPECT_EQ(badLogin.exitCode, 1);
    EXPECT_TRUE(badLogin.out.empty());
    EXPECT_NE(badLogin.err.find("login refused"), std::string::npos);
    EXPECT_EQ(badLogin.err.find("not-the-password"), std::string::npos);

    CliRun noSuchPiece = Cli("nobody", {"piece", "123_456_2"});
    EXPECT_EQ(noSuchPiece.exitCode, 1);

    CliRun notLoggedIn = Cli("nobody", {"draft", "clear", "1"});
    EXPECT_EQ(notLoggedIn.exitCode, 1);
    CliRun usage = Cli("nobody", {"top", "--period", "decade"});
    EXPECT_EQ(usage.exitCode, 2);
    // Asking who is logged in succeeds without a login; the answer is in the JSON, not in the exit
    // code.
    CliRun whoami = Cli("nobody", {"whoami"});
    EXPECT_EQ(whoami.exitCode, 0);
    EXPECT_EQ(whoami.Json()["loggedIn"], false);
}

// A failed call names how it failed: no server at all, or one that would not have it.
TEST_F(NetCliEndToEnd, FailuresNameTheirKind) {
    std::string nowhere = "http://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()) + "/";
    // RunCli is called directly because Cli would add the address of the fixture's running server.
    CliRun unreachable = RunCli({CLI, "--server", nowhere, "--profile", (dir / "profile-lost").string(), "feed"});
    EXPECT_EQ(unreachable.exitCode, 1);
    EXPECT_TRUE(unreachable.out.empty());
    EXPECT_NE(unreachable.err.find("loading the feed failed: unreachable"), std::string::npos) << unreachable.err;

    CliRun missing = Cli("nobody", {"piece", "123_456_2"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("no painting with the id 123_456_2"), std::string::npos) << missing.err;
}

// --embedded runs the server inside the client, its data under the user's data directory,
// seeded with sample paintings on first start; the login made there lasts to the next run.
TEST_F(NetCliEndToEnd, EmbeddedServerServesSamplesAndKeepsItsData) {
    std::string xdg = (dir / "xdg").string();
    // The replaced data directory keeps the embedded server's files inside the test folder, away
    // from those of the user running the tests.
    CliRun feed = RunCli({CLI, "--embedded", "feed", "--page", "0"}, xdg);
    ASSERT_EQ(feed.exitCode, 0) << feed.err;
    json page = feed.Json();
    // The samples may fall in either list, so only the sum is checked.
    EXPECT_GT(page["step1"].size() + page["step2"].size(), 0u) << feed.out;
    EXPECT_TRUE(fs::exists(dir / "xdg" / "overpaint" / "server"));

    CliRun signup = RunCli({CLI, "--embedded", "signup", "emma", "emma@example.org", "pass-of-emma-123"}, xdg);
    ASSERT_EQ(signup.exitCode, 0) << signup.err;
    // This is a new process with a new embedded server, so the login can only come from what the
    // signup run left on disk.
    CliRun whoami = RunCli({CLI, "--embedded", "whoami"}, xdg);
    ASSERT_EQ(whoami.exitCode, 0) << whoami.err;
    EXPECT_EQ(whoami.Json()["user"]["username"], "emma");

    // The two ways to choose a server exclude each other; exit code 2 shows the arguments were
    // refused, where a failed connection would give 1.
    CliRun both = RunCli({CLI, "--embedded", "--server", "http://127.0.0.1:1/", "feed"}, xdg);
    EXPECT_EQ(both.exitCode, 2);
}

}  // namespace
