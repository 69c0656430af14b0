// The embedded server (seeded on first start only, with sample painters and sample
// weekly themes, loopback, stops cleanly) and the admin commands of the server program
// working on the store directly.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <memory>
#include <string_view>
#include <vector>

#include "protocol/fixed_paintings.h"
#include "protocol/json_mapping.h"
#include "protocol/uri_escape.h"
#include "server/game_server.h"
#include "server/image_store.h"
#include "server/embedded_server.h"
#include "server/sample_paintings.h"
#include "server/sqlite/sqlite_storage.h"
#include "server/user_identity.h"
#include "server_test_support.h"

namespace servertest {
namespace {

// Only the admin test runs this program. The other tests use the server classes inside the test
// process.
const std::string SERVER = std::string(OVERPAINT_BINARY_DIR) + "/apps/overpaint-server";

TEST(EmbeddedServerTest, SeedsOnFirstStartOnlyAndServesOnLoopback) {
    TempDir dir;
    const std::string data = dir.Path() + "/server";
    // Kept outside the block, like userId, because both are compared after the first server is
    // gone.
    size_t firstCount = 0;
    std::string userId;
    {
        server::EmbeddedServer embedded(data, 6);
        std::string error;
        ASSERT_TRUE(embedded.Start(&error)) << error;
        EXPECT_EQ(embedded.ApiBaseUrl(), "http://127.0.0.1:" + std::to_string(embedded.Port()) + "/api/");
        GameClient c(embedded.Port());
        auto page = protocol::ParseFileListResponse(c.Get("get/files/0").body);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->HasStep1Images());
        EXPECT_TRUE(page->HasStep2Images());
        firstCount = page->step1.size() + page->step2.size();
        // The URLs handed out point at this server, which serves them.
        HttpReply image = HttpRequest(embedded.Port(), "GET", PathOfUrl(page->step2[0].path));
        EXPECT_EQ(image.status, 200);
        // rfind with position 0 looks only at the start of the string, so 0 means that the URL
        // begins with this server's address.
        EXPECT_EQ(page->step2[0].path.rfind(embedded.BaseUrl(), 0), 0u);
        ASSERT_EQ(c.SignUp("emma", "emma@example.org", "pass-of-emma").status, 200);
        userId = c.userId;
        // Stops explicitly to check Running(); the end of the block then destroys the server
        // before a second one opens the same folder.
        embedded.Stop();
        EXPECT_FALSE(embedded.Running());
    }
    // The key the ids are hashed with is kept beside the data, not in it.
    EXPECT_TRUE(std::filesystem::exists(server::DefaultUserIdKeyPath(data)));
    // npos here means that the key path does not start with the data folder, so a copy of that
    // folder does not carry the key along.
    EXPECT_EQ(server::DefaultUserIdKeyPath(data).rfind(data + "/", 0), std::string::npos);
    // Same folder and same second argument as before, so a larger number of paintings could only
    // come from seeding again.
    server::EmbeddedServer again(data, 6);
    ASSERT_TRUE(again.Start());
    GameClient c(again.Port());
    auto page = protocol::ParseFileListResponse(c.Get("get/files/0").body);
    EXPECT_EQ(page->step1.size() + page->step2.size(), firstCount);  // not seeded twice
    // A login made before the restart (on another port) still logs in.
    auto user = protocol::ParseUserRecord(c.Get("users/byid/" + userId).body);
    // The id was handed out by the first server. Finding the user by it shows that the account was
    // stored and that its id did not change with the restart.
    ASSERT_TRUE(user);
    EXPECT_EQ(user->username, "emma");
}

TEST(EmbeddedServerTest, HoldsTheFixedPaintingsAndServesTheirStepOneImagesByName) {
    TempDir dir;
    const std::string data = dir.Path() + "/server";
    // Filled during the first start and compared by index during the second, which works because
    // the ids are listed in the same order both times.
    std::vector<std::string> bodies;
    for (int start = 0; start < 2; ++start) {
        server::EmbeddedServer embedded(data, 3);
        ASSERT_TRUE(embedded.Start());
        GameClient c(embedded.Port());
        std::vector<std::string_view> ids(protocol::FIXED_PAINTING_IDS.begin(), protocol::FIXED_PAINTING_IDS.end());
        ids.push_back(protocol::FEATURED_PAINTING_ID);
        for (size_t i = 0; i < ids.size(); ++i) {
            const std::string id(ids[i]);
            auto piece = protocol::ParseFileData(c.Get("piece/id/" + id).body);
            ASSERT_TRUE(piece) << id;
            // Equal paths mean that nothing has been painted over the first step yet.
            EXPECT_EQ(piece->path, piece->originalPath) << "a step-one painting";
            HttpReply image = HttpRequest(embedded.Port(), "GET", "/images/1_" + id + ".png");
            ASSERT_EQ(image.status, 200) << id;
            // The image can be reached in two ways, by a name built from the id and by the path in
            // the painting's record. Both must give the same bytes.
            EXPECT_EQ(image.body, HttpRequest(embedded.Port(), "GET", PathOfUrl(piece->path)).body);
            if (start == 0) bodies.push_back(image.body);
            else EXPECT_EQ(image.body, bodies[i]) << "the same painting after a restart";
        }
        // Identical images would collapse into one entry, so a set as large as the id list means
        // that no two are the same.
        std::set<std::string> distinct(bodies.begin(), bodies.end());
        EXPECT_EQ(distinct.size(), ids.size()) << "eight different paintings";
        // Only painting ids are looked up, and only paintings there are answer.
        for (const char* bad : {"/images/1_1_1_2.png", "/images/1_..%2F1_2.png", "/images/1_abc_2.png", "/images/1_.png",
                                "/images/1_4180339_1577836800_2.jpg"})
            EXPECT_EQ(HttpRequest(embedded.Port(), "GET", bad).status, 404) << bad;
    }
}

TEST(SamplePaintingsTest, CompletedVersionPaintsOverTheStepOne) {
    for (uint32_t seed : {0u, 1u, 2u}) {
        auto sample = server::PaintSample(seed, 128);
        // Four bytes for each pixel: 128 x 128 x 4 = 65536.
        ASSERT_EQ(sample.stepOne.size(), 128u * 128 * 4);
        EXPECT_NE(sample.stepOne, sample.completed) << seed;
        // Colourful, not a flat fill: many distinct colours.
        std::set<uint32_t> colours;
        // Goes pixel by pixel and packs the first three bytes into one number, leaving out the
        // fourth: 1, 2, 3 becomes 66051.
        for (size_t i = 0; i < sample.completed.size(); i += 4)
            colours.insert(sample.completed[i] << 16 | sample.completed[i + 1] << 8 | sample.completed[i + 2]);
        EXPECT_GT(colours.size(), 500u) << seed;
    }
}

TEST(SamplePaintingsTest, SamplesHangWithSamplePaintersWhoCannotLogIn) {
    TempDir dir;
    auto store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", servertest::TestUserIdKey());
    server::ImageStore images(dir.Path() + "/images");
    // A player took one of the sample names first: the samples leave it alone.
    server::UserRow player;
    // Has to be stored before the samples are seeded, so that the name is already taken. The
    // non-empty password hash sets this row apart from the sample accounts, whose hash is empty.
    player.publicId = "00112233445566778899aabbccddeeff";
    player.username = "mossyfern";
    player.email = "moss@example.org";
    player.passwordHash = "not-a-sample";
    ASSERT_EQ(store->CreateUser(player), server::InsertResult::Inserted);

    // A fixed time is passed in, so the result does not depend on when the test runs.
    const int64_t now = 1800000000000;
    EXPECT_EQ(server::SeedSamplePaintings(*store, images, 9, now, 7), 15);  // 3 open, 6 with their completions
    // 3 samples make 5 paintings: 1 open and 2 with their completions, 1 + 2 x 2.
    EXPECT_EQ(server::SeedSamplePaintings(*store, images, 3, now, 8), 5);   // again: the same painters

    auto names = server::SamplePainterNames();
    const std::set<std::string> painters(names.begin(), names.end());
    EXPECT_EQ(painters.size(), 20u);
    // Without a step set, the query is expected to list completed paintings: 6 from the first
    // seeding and 2 from the second. The limit of 100 is far above these 8, so it cuts nothing
    // off.
    server::PaintingQuery completed;
    completed.limit = 100;
    auto done = store->ListPaintings(completed);
    ASSERT_EQ(done.size(), 8u);
    for (const auto& p : done) {
        EXPECT_TRUE(painters.count(p.creator1Username)) << p.creator1Username;
        EXPECT_TRUE(painters.count(p.creator2Username)) << p.creator2Username;
        EXPECT_NE(p.creator1Username, "mossyfern");
        EXPECT_NE(p.creator2Username, "mossyfern");
    }
    // Asks for first steps still waiting for a completion, 3 + 1 = 4 from the two seedings.
    server::PaintingQuery open;
    open.step = 1;
    open.onlyOpen = true;
    open.limit = 100;
    int anonymous = 0, named = 0;
    // The conditional yields the counter itself, so the increment hits whichever one was chosen.
    // Both kinds must occur among the open paintings.
    for (const auto& p : store->ListPaintings(open)) (p.creator1Username.empty() ? anonymous : named)++;
    EXPECT_GT(anonymous, 0);
    EXPECT_GT(named, 0);
    // One account per painter, however often the samples are seeded.
    for (const std::string& name : names) {
        auto user = store->FindUserByUsername(name);
        ASSERT_TRUE(user) << name;
        // This name belongs to the player created above, whose row has a hash.
        if (name != "mossyfern") {
            EXPECT_TRUE(user->passwordHash.empty()) << name;
        }
    }
}

TEST(EmbeddedServerTest, FirstStartSeedsThisWeeksThemeAndThreePastOnesWithTheirHallsOfFame) {
    TempDir dir;
    server::EmbeddedServer embedded(dir.Path() + "/server", 3);
    std::string error;
    ASSERT_TRUE(embedded.Start(&error)) << error;
    GameClient c(embedded.Port());
    auto themes = protocol::ParseWeeklyThemes(c.Get("collections/weekly").body);
    ASSERT_TRUE(themes);
    ASSERT_EQ(themes->size(), 4u);
    const int64_t now = server::GameServer::SystemNowMs();
    int running = 0, past = 0;
    for (const auto& theme : *themes) {
        SCOPED_TRACE(theme.id);
        // Appended to a request path, this limits the answer to one theme.
        const std::string segment = protocol::BuildThemePostfix(theme.id);
        // A theme that has not started yet would fall into neither branch. As the counts below
        // must be 1 and 3 out of 4 themes, there can be none.
        if (theme.start < now && now < theme.end) {
            ++running;
            // Times are in milliseconds, so this is one day.
            EXPECT_GT(theme.end - now, 24LL * 3600 * 1000) << "ends in some days";
            auto page = protocol::ParseFileListResponse(c.Get("get/files/0" + segment).body);
            ASSERT_TRUE(page);
            EXPECT_TRUE(page->HasStep1Images() || page->HasStep2Images());
        } else if (theme.end < now) {
            ++past;
            auto hall = protocol::ParseFileDataArray(c.Get("get/hot" + segment).body);
            ASSERT_TRUE(hall);
            EXPECT_EQ(hall->size(), 3u);
            // A second creator shows that the painting in the hall of fame was completed.
            for (const auto& p : *hall) EXPECT_FALSE(p.creator2Username.empty());
        }
    }
    EXPECT_EQ(running, 1);
    EXPECT_EQ(past, 3);
    // The painters' accounts have no password: no login opens them.
    for (const char* password : {"", "password", "12345678"})
        EXPECT_EQ(c.LogIn(server::SamplePainterNames()[0] + "@samples.invalid", password).status, 400) << password;
}

// Runs the command through the shell and returns its stdout and stderr together. The pipe is read
// to its end before pclose, so a command with much output cannot block on a full pipe.
std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // pclose returns a wait status and not the exit code: an exit with 1 arrives as 256, from
    // which WEXITSTATUS takes the 1.
    int rc = pclose(pipe);
    *status = WEXITSTATUS(rc);
    return out;
}

TEST(AdminCommandsTest, ThemesSeedAndModeration) {
    ASSERT_EQ(access(SERVER.c_str(), X_OK), 0) << SERVER << " is not built";
    TempDir dir;
    std::string base = SERVER + " --data " + dir.Path() + " ";
    int status = 0;
    // The quotes are for the shell, which would otherwise take & as the end of a background
    // command.
    RunCommand(base + "theme add 'Cats & Dogs' 1000 2000", &status);
    EXPECT_EQ(status, 0);
    // A second theme of the same name must be refused, and so must one that ends before it starts.
    // The list below, with a single entry, shows that neither was stored.
    RunCommand(base + "theme add 'Cats & Dogs' 1000 2000", &status);
    EXPECT_NE(status, 0);
    RunCommand(base + "theme add Backwards 2000 1000", &status);
    EXPECT_NE(status, 0);
    // stderr is part of this output, so a stray message from the command would make the parse
    // fail.
    auto themes = protocol::ParseWeeklyThemes(RunCommand(base + "theme list", &status));
    ASSERT_TRUE(themes);
    ASSERT_EQ(themes->size(), 1u);
    EXPECT_EQ((*themes)[0].id, "Cats & Dogs");
    EXPECT_EQ((*themes)[0].end, 2000);

    EXPECT_NE(RunCommand(base + "seed 3", &status).find("sample paintings"), std::string::npos);
    EXPECT_EQ(status, 0);
    {
        // The reports are written straight to the store. The block closes it again before the next
        // command opens the same file.
        auto store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", servertest::TestUserIdKey());
        EXPECT_GE(store->CountPaintings(), 3);
        auto all = store->ListPaintings(server::PaintingQuery{});
        ASSERT_GE(all.size(), 2u);
        for (const auto& p : all) EXPECT_TRUE(p.isSample);
        // Three reports from accounts against one painting, three anonymous ones against another.
        // The list below shows the first hidden and the second still visible, although the numbers
        // are equal.
        for (const char* voter : {"u:a", "u:b", "u:c"})
            store->AddReport(all[0].id, voter, server::Reporter::Account, 1, 3);
        for (const char* voter : {"a:a", "a:b", "a:c"})
            store->AddReport(all[1].id, voter, server::Reporter::Anonymous, 1, 3);
    }
    // Each listed painting says why it is there.
    std::string listed = RunCommand(base + "moderation list", &status);
    EXPECT_EQ(status, 0);
    // With exceptions turned off, broken output gives a discarded value that is not an array, and
    // the assertion can print the text.
    auto list = nlohmann::json::parse(listed, nullptr, false);
    ASSERT_TRUE(list.is_array()) << listed;
    ASSERT_EQ(list.size(), 2u) << listed;
    // The hidden painting is expected first; the checks by index rely on this order.
    EXPECT_EQ(list[0]["hidden"], true);
    EXPECT_EQ(list[0]["accountReports"], 3);
    EXPECT_EQ(list[0]["anonymousReports"], 0);
    EXPECT_EQ(list[1]["hidden"], false);
    EXPECT_EQ(list[1]["accountReports"], 0);
    EXPECT_EQ(list[1]["anonymousReports"], 3);
    std::string id = list[0]["id"];
    // Restoring takes the painting off the list altogether, so the one with anonymous reports is
    // left alone on it.
    RunCommand(base + "moderation restore " + id, &status);
    EXPECT_EQ(status, 0);
    auto after = nlohmann::json::parse(RunCommand(base + "moderation list", &status));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["id"], list[1]["id"]);
    // An id that is not on the list must give a failing exit code instead of passing silently.
    RunCommand(base + "moderation restore 1_1_2", &status);
    EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace servertest
