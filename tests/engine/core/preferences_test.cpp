// The preferences store: typed reads, persistence across reopening, and recovery from a
// damaged database file.
#include "engine/core/preferences.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::PlayerPrefs;

namespace {

using testsupport::TempDir;

// PlayerPrefs is one store for the whole process, so each test begins in memory, away from any
// real preferences file, and ends by letting go of whatever file it opened.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::UseInMemory(); }
    void TearDown() override { PlayerPrefs::UseInMemory(); }
};

TEST_F(PreferencesTest, ReadsBackEachTypeAndDefaultsWhenAbsent) {
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("missing", 0.25f), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("missing", "fallback"), "fallback");
    // The three reads above returned their defaults without creating the key.
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));

    PlayerPrefs::SetInt("i", -42);
    // 0.875 is exact in binary, so plain equality is fair.
    PlayerPrefs::SetFloat("f", 0.875f);
    // Text outside ASCII, both kinds of quote and a piece of SQL must all come back unchanged.
    // Pasted into a statement, the single quote would end the literal.
    PlayerPrefs::SetString("s", "日本語 \"quoted\" ' ; DROP TABLE prefs; --");
    EXPECT_EQ(PlayerPrefs::GetInt("i"), -42);
    EXPECT_EQ(PlayerPrefs::GetFloat("f"), 0.875f);
    EXPECT_EQ(PlayerPrefs::GetString("s"), "日本語 \"quoted\" ' ; DROP TABLE prefs; --");
    EXPECT_TRUE(PlayerPrefs::HasKey("i"));

    // Overwriting with another type replaces the value and its type.
    PlayerPrefs::SetString("i", "now text");
    // The key held -42 before. The int read gives the caller's 3, so neither the old number nor a
    // converted text shows through.
    EXPECT_EQ(PlayerPrefs::GetInt("i", 3), 3);
    EXPECT_EQ(PlayerPrefs::GetString("i"), "now text");
}

TEST_F(PreferencesTest, ValueOfAnotherTypeReadsAsTheCallersDefault) {
    PlayerPrefs::SetInt("int", 5);
    PlayerPrefs::SetFloat("float", 1.5f);
    // Looks like a number on purpose: the int and float reads still give the default, because
    // nothing is parsed. In the same way the int 5 is not widened to a float.
    PlayerPrefs::SetString("text", "12");
    EXPECT_EQ(PlayerPrefs::GetFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("int", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("float", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("float", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("text", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("text", -1.0f), -1.0f);
}

TEST_F(PreferencesTest, DeleteKeyAndDeleteAll) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::DeleteKey("a");
    // Deleting an absent key is allowed and leaves the other keys alone.
    PlayerPrefs::DeleteKey("never-there");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_TRUE(PlayerPrefs::HasKey("b"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PreferencesTest, FileKeepsValuesAcrossReopening) {
    TempDir dir;
    // The test does not create the profile folder, so UseFile has to.
    fs::path file = fs::path(dir.Path()) / "profile" / "prefs.sqlite";
    ASSERT_TRUE(PlayerPrefs::UseFile(file));
    EXPECT_EQ(PlayerPrefs::CurrentPath(), file);
    PlayerPrefs::SetInt("count", 3);
    PlayerPrefs::SetFloat("volume", 0.3f);
    PlayerPrefs::SetString("name", "ada");
    PlayerPrefs::SetString("gone", "x");
    // Deleted before closing, to show that removals reach the file as well as writes.
    PlayerPrefs::DeleteKey("gone");
    // No Save(): every write is already in the database.
    PlayerPrefs::Close();

    // Given only the folder, the store must arrive at the same prefs.sqlite that was opened by its
    // full path above.
    ASSERT_TRUE(PlayerPrefs::UseDirectory(fs::path(dir.Path()) / "profile"));
    EXPECT_EQ(PlayerPrefs::GetInt("count"), 3);
    // 0.3 has no exact binary form, so this equality holds only if the store returns the very same
    // float.
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.3f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "ada");
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    PlayerPrefs::Save();
}

TEST_F(PreferencesTest, DamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
    TempDir dir;
    fs::path file = fs::path(dir.Path()) / "prefs.sqlite";
    {
        // The inner scope closes the stream, so all 4096 bytes are on disk before the store opens
        // the file.
        std::ofstream out(file, std::ios::binary);
        // A fixed pattern that starts 7, 138, 13, which is not how an SQLite file begins, so every
        // run meets the same damage.
        for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 131 + 7) & 0xff));
    }
    LogCapture log;
    // False reports that the old contents were lost, not that the store is unusable: it goes on at
    // the same path with a new file.
    EXPECT_FALSE(PlayerPrefs::UseFile(file));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "prefs.sqlite.corrupt-"));

    // The game goes on: defaults, writable, and the new file is a real database.
    EXPECT_EQ(PlayerPrefs::GetInt("anything", 9), 9);
    PlayerPrefs::SetInt("anything", 1);
    EXPECT_EQ(PlayerPrefs::CurrentPath(), file);
    PlayerPrefs::Close();
    // Opening again returns true this time, which shows that the replacement was written to disk
    // as a valid database.
    ASSERT_TRUE(PlayerPrefs::UseFile(file));
    EXPECT_EQ(PlayerPrefs::GetInt("anything"), 1);

    int aside = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(dir.Path()))) {
        std::string name = entry.path().filename().string();
        // Matches names that start with this prefix, so the live database in the same folder is
        // not counted.
        if (name.rfind("prefs.sqlite.corrupt-", 0) == 0) {
            ++aside;
            EXPECT_EQ(fs::file_size(entry.path()), 4096u) << "the damaged bytes are kept";
            // "prefs.sqlite.corrupt-" + yyyymmddThhmmss
            EXPECT_EQ(name.size(), std::string("prefs.sqlite.corrupt-20261222T193000").size());
        }
    }
    // Exactly one: closing and reopening the new file moved nothing else aside.
    EXPECT_EQ(aside, 1);
}

TEST_F(PreferencesTest, UnreachableLocationFallsBackToMemory) {
    TempDir dir;
    fs::path blocker = fs::path(dir.Path()) / "file";
    // The temporary stream closes at the end of this statement, so the regular file exists before
    // its path is used as a folder.
    std::ofstream(blocker) << "x";
    LogCapture log;
    // A folder cannot be created under a regular file.
    EXPECT_FALSE(PlayerPrefs::UseFile(blocker / "sub" / "prefs.sqlite"));
    EXPECT_TRUE(log.Count(LogLevel::Error) > 0);
    // An empty path marks the store as living in memory, unlike the damaged file case, where the
    // path stays that of the file.
    EXPECT_TRUE(PlayerPrefs::CurrentPath().empty());
    PlayerPrefs::SetString("k", "v");
    EXPECT_EQ(PlayerPrefs::GetString("k"), "v");
    EXPECT_TRUE(fs::exists(blocker)) << "nothing was moved aside";
}

TEST(PreferencesPath, FollowsXdgDataHomeThenHome) {
    // Copied into strings because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    std::string savedXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/data/x", 1);
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(PlayerPrefs::DefaultPath(), fs::path("/data/x/overpaint/prefs.sqlite"));
    // A relative value is passed over as if the variable were not set, and the path is built from
    // HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(PlayerPrefs::DefaultPath(), fs::path("/home/p/.local/share/overpaint/prefs.sqlite"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(PlayerPrefs::DefaultPath(), fs::path("/home/p/.local/share/overpaint/prefs.sqlite"));
    unsetenv("HOME");
    // With neither variable there is no place to derive a path from, and the result is empty, not
    // a relative path.
    EXPECT_TRUE(PlayerPrefs::DefaultPath().empty());
    // Both variables are unset by now, so one that was absent at the start needs nothing done.
    if (!savedXdg.empty()) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (!savedHome.empty()) setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
