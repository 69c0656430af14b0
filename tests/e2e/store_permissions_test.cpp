// Every store the programs keep on disk is the user's alone: started fresh under a
// umask of 022 (or over an older store left readable by everyone), each folder in it
// is 0700 and each file 0600, SQLite's -wal and -shm files included while they exist.
// Runs the preferences store and the servers in this process, and the command-line
// client and the server program as programs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/preferences.h"
#include "server/embedded_server.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::PlayerPrefs;

const std::string CLI = std::string(OVERPAINT_BINARY_DIR) + "/apps/overpaint-cli";
const std::string SERVER = std::string(OVERPAINT_BINARY_DIR) + "/apps/overpaint-server";

// Runs a program with XDG_DATA_HOME set to `xdg`; returns its exit status.
int Run(const std::vector<std::string>& args, const fs::path& xdg, const fs::path& log) {
    pid_t child = fork();
    if (child == 0) {
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        setenv("XDG_DATA_HOME", xdg.c_str(), 1);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An older store under `root`, its folders 0755 and its files 0644, as the default
// umask made them.
void MakeReadable(const fs::path& root, const fs::path& folder, const std::vector<std::string>& files) {
    fs::path dir = root;
    for (const auto& part : folder) {
        dir /= part;
        fs::create_directory(dir);
        chmod(dir.c_str(), 0755);
    }
    for (const auto& name : files) {
        std::ofstream(dir / name);  // empty: SQLite takes it as an empty database
        chmod((dir / name).c_str(), 0644);
    }
}

// Keeps whatever the case opened until its modes are checked.
using Holder = std::shared_ptr<void>;

Holder GamePreferences(const fs::path& root) {
    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    PlayerPrefs::Close();
    PlayerPrefs::SetString("k", "v");  // the first access opens the default location
    return Holder(nullptr, [](void*) { PlayerPrefs::UseInMemory(); });
}

struct StoreCase {
    const char* name;
    std::function<void(const fs::path&)> before;  // an older store to start over; may be empty
    std::function<Holder(const fs::path&)> start;
    std::vector<std::string> mustExist;  // relative to the case's folder
    bool storesImages = false;
    std::vector<std::string> usersOwn;  // folders that were there before and are not the store's: left 0755
};

void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }

class StorePermissionsTest : public ::testing::TestWithParam<StoreCase> {
protected:
    void SetUp() override {
        savedUmask = umask(022);
        if (const char* xdg = std::getenv("XDG_DATA_HOME")) savedXdg = xdg;
    }
    void TearDown() override {
        umask(savedUmask);
        if (savedXdg.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    }
    mode_t savedUmask = 0;
    std::string savedXdg;
};

const StoreCase CASES[] = {
    {"GamePreferences", {}, GamePreferences,
     {"xdg", "xdg/overpaint", "xdg/overpaint/prefs.sqlite", "xdg/overpaint/prefs.sqlite-wal",
      "xdg/overpaint/prefs.sqlite-shm"},
     false,
     {}},
    {"GamePreferencesLeftReadable",
     [](const fs::path& root) { MakeReadable(root, "xdg/overpaint", {"prefs.sqlite", "prefs.sqlite-wal"}); },
     GamePreferences,
     {"xdg/overpaint/prefs.sqlite", "xdg/overpaint/prefs.sqlite-wal", "xdg/overpaint/prefs.sqlite-shm"},
     false,
     {"xdg"}},
    {"ProfilePreferences", {},
     [](const fs::path& root) {
         PlayerPrefs::UseDirectory(root / "profile");
         PlayerPrefs::SetInt("k", 1);
         return Holder(nullptr, [](void*) { PlayerPrefs::UseInMemory(); });
     },
     {"profile", "profile/prefs.sqlite", "profile/prefs.sqlite-wal", "profile/prefs.sqlite-shm"},
     false,
     {}},
    {"EmbeddedServer", {},
     [](const fs::path& root) {
         auto local = std::make_shared<server::EmbeddedServer>((root / "overpaint" / "server").string(), 2, 1);
         EXPECT_TRUE(local->Start());
         return Holder(local);
     },
     {"overpaint", "overpaint/server", "overpaint/server/overpaint.db", "overpaint/server/overpaint.db-wal",
      "overpaint/server/overpaint.db-shm", "overpaint/server/images"},
     true,
     {}},
    {"EmbeddedServerLeftReadable",
     [](const fs::path& root) {
         MakeReadable(root, "server", {"overpaint.db", "overpaint.db-wal", "overpaint.db-shm"});
         MakeReadable(root, "server/images", {});
     },
     [](const fs::path& root) {
         auto local = std::make_shared<server::EmbeddedServer>((root / "server").string(), 2, 1);
         EXPECT_TRUE(local->Start());
         return Holder(local);
     },
     {"server/overpaint.db", "server/overpaint.db-wal", "server/overpaint.db-shm", "server/images"},
     true,
     {}},
    {"CommandLineClientWithItsEmbeddedServer", {},
     [](const fs::path& root) {
         EXPECT_EQ(Run({CLI, "--profile", (root / "profile").string(), "--embedded", "signup", "emma",
                        "emma@example.org", "pass-of-emma-123"},
                       root / "xdg", root / "cli.log"),
                   0);
         fs::remove(root / "cli.log");  // the test's own
         return Holder();
     },
     {"profile", "profile/prefs.sqlite", "xdg/overpaint/server", "xdg/overpaint/server/overpaint.db",
      "xdg/overpaint/server/images"},
     true,
     {}},
    {"ServerProgram", {},
     [](const fs::path& root) {
         EXPECT_EQ(Run({SERVER, "--data", (root / "data").string(), "seed", "2"}, root / "xdg", root / "server.log"), 0);
         fs::remove(root / "server.log");
         return Holder();
     },
     {"data", "data/overpaint.db", "data/images"},
     true,
     {}},
};

TEST_P(StorePermissionsTest, FoldersAre0700AndFiles0600) {
    const StoreCase& c = GetParam();
    testsupport::TempDir dir;
    fs::path root = dir.Path();
    if (c.before) c.before(root);
    Holder open = c.start(root);
    for (const auto& name : c.mustExist) EXPECT_TRUE(fs::exists(root / name)) << name;
    std::string listing;
    int images = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        ASSERT_EQ(lstat(entry.path().c_str(), &st), 0);
        mode_t mode = st.st_mode & 07777;
        std::string name = fs::relative(entry.path(), root).string();
        char line[32];
        std::snprintf(line, sizeof line, "%04o ", static_cast<unsigned>(mode));
        if (name.find("/images/") == std::string::npos) listing += line + name + "\n";
        bool usersOwn = std::find(c.usersOwn.begin(), c.usersOwn.end(), name) != c.usersOwn.end();
        if (usersOwn) {
            EXPECT_EQ(mode, 0755u) << name << " is not the store's to change";
        } else if (S_ISDIR(st.st_mode)) {
            EXPECT_EQ(mode, 0700u) << name;
        } else {
            EXPECT_EQ(mode, 0600u) << name;
            images += entry.path().extension() == ".png";
        }
    }
    if (c.storesImages) {
        EXPECT_GT(images, 0) << "no image was stored";
    }
    std::cout << "[ modes    ] " << c.name << " (" << images << " image files in their shard folders, each 0600 in 0700)\n" << listing;
}

INSTANTIATE_TEST_SUITE_P(Stores, StorePermissionsTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
