// The preferences store after a crash: a forked writer sets several keys of each type
// over and over (as the game does, with a Save() now and then) and is killed with
// SIGKILL at random moments; after every kill the file must open as it is (nothing
// moved aside, no fallback to memory) with each key at its old or its new value.
// Depends on POSIX fork/kill only; the writer is this same program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/core/preferences.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using engine::PlayerPrefs;

namespace {

// The values of round `r`; every key says which round wrote it.
std::string TextOf(int r) { return "player-" + std::to_string(r); }
// A long text of changing length (like the liked-paintings list) so that a write
// touches several pages and overflow chains.
std::string ListOf(int r) {
    return std::string(static_cast<size_t>(500 + (r % 9) * 700), static_cast<char>('a' + r % 26)) + ":" +
           std::to_string(r);
}
float FloatOf(int r) { return static_cast<float>(r) * 0.5f; }

// Key order is write order: in a round, "round" first and "list" last.
struct Seen {
    int round = -1, text = -1, volume = -1, list = -1;
};

// Which round each key holds; -2 for a value that no round writes.
Seen Read() {
    Seen s;
    s.round = PlayerPrefs::GetInt("round", -1);
    std::string text = PlayerPrefs::GetString("name", "");
    s.text = text.rfind("player-", 0) == 0 ? std::stoi(text.substr(7)) : -2;
    if (s.text >= 0 && text != TextOf(s.text)) s.text = -2;
    float volume = PlayerPrefs::GetFloat("volume", -1.0f);
    s.volume = volume >= 0 ? static_cast<int>(volume * 2.0f) : -2;
    if (s.volume >= 0 && FloatOf(s.volume) != volume) s.volume = -2;
    std::string list = PlayerPrefs::GetString("liked", "");
    size_t colon = list.rfind(':');
    s.list = colon == std::string::npos ? -2 : std::stoi(list.substr(colon + 1));
    if (s.list >= 0 && list != ListOf(s.list)) s.list = -2;
    return s;
}

void WriteRound(int r) {
    PlayerPrefs::SetInt("round", r);
    PlayerPrefs::SetString("name", TextOf(r));
    PlayerPrefs::SetFloat("volume", FloatOf(r));
    PlayerPrefs::SetString("liked", ListOf(r));
}

[[noreturn]] void WriteUntilKilled(const fs::path& file) {
    if (!PlayerPrefs::UseFile(file)) _exit(3);
    // Goes on after the last complete round: one cut short is written again whole.
    for (int r = Read().list + 1;; ++r) {
        WriteRound(r);
        if (r % 5 == 0) PlayerPrefs::Save();
    }
}

TEST(PreferencesKillTest, StoreSurvivesHundredKillsDuringSaves) {
    testsupport::TempDir dir;
    fs::path file = fs::path(dir.Path()) / "prefs.sqlite";
    ASSERT_TRUE(PlayerPrefs::UseFile(file));
    WriteRound(0);
    PlayerPrefs::Close();

    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> delayUs(0, 20000);
    int last = 0, killedMidRound = 0;
    for (int kill = 0; kill < 100; ++kill) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) WriteUntilKilled(file);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own, status " << status;

        ASSERT_TRUE(PlayerPrefs::UseFile(file)) << "after kill " << kill << " the store did not open as it was";
        Seen s = Read();
        PlayerPrefs::Close();
        // A round is written key by key: the keys already written hold the new round,
        // the rest the one before.
        int r = s.round;
        EXPECT_GE(r, last) << "after kill " << kill << " a written round was lost";
        for (int v : {s.text, s.volume, s.list}) EXPECT_TRUE(v == r || v == r - 1) << "kill " << kill << ": " << v;
        EXPECT_TRUE(s.round >= s.text && s.text >= s.volume && s.volume >= s.list)
            << "kill " << kill << ": a later key is newer than an earlier one";
        killedMidRound += s.list != r;
        last = r;
        if (::testing::Test::HasFailure()) break;
    }
    for (const auto& entry : fs::directory_iterator(fs::path(dir.Path())))
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
    std::cout << "[ figures  ] 100 kills, " << last << " rounds written, " << killedMidRound
              << " kills landed between the keys of a round\n";
    PlayerPrefs::UseInMemory();
}

}  // namespace
