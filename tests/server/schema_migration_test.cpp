// Schema migrations on both engines: a database made before versions were
// recorded (a committed dump) is adopted at the newest version with its rows
// intact, opening again changes nothing, a new migration reaches an existing
// database, a failing one leaves it as it was, and a database from a newer
// server is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "server/passwords.h"
#include "server/postgres/postgres_storage.h"
#include "server/schema_migrations.h"
#include "server/sqlite/sqlite_storage.h"
#include "server_test_support.h"

namespace servertest {
namespace {

using server::SchemaMigration;

// The one user's id as the dump holds it in clear. The tests look the user up by it and also
// search the stored data for it.
constexpr const char* FIXTURE_USER = "24d93b13b01c9214c45a1d45b88523aa";

// A file that cannot be opened gives an empty string and no error here; LoadFixture notices it by
// the missing INSERT.
std::string FixtureSql() {
    std::ifstream in(std::string(OVERPAINT_SOURCE_DIR) + "/tests/server/fixtures/unversioned_schema.sql");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test runs once per engine, and gtest builds a new fixture object for each run, so no test
// sees rows of another. GTEST_SKIP in SetUp keeps the test body from running when there is no
// PostgreSQL.
class SchemaMigrationTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Sqlite) {
            // For SQLite the target is a file path, for PostgreSQL whatever NewDatabase returns;
            // Connect and Open pass it on unchanged.
            target = dir.Path() + "/overpaint.db";
        } else {
            TestPostgres* pg = TestPostgres::Get();
            if (!pg) GTEST_SKIP() << "PostgreSQL tests skipped: " << TestPostgres::Reason();
            target = pg->NewDatabase();
        }
    }

    // Opens a bare connection and migrates nothing, so a test can look at a database as it stands.
    // Open is the call that brings the schema up to date.
    std::unique_ptr<server::SqlConnection> Connect() {
        return GetParam() == Engine::Sqlite ? server::OpenSqliteConnection(target)
                                            : server::OpenPostgresConnection(target);
    }
    std::unique_ptr<server::Storage> Open() {
        return GetParam() == Engine::Sqlite ? server::MakeSqliteStorage(target, servertest::TestUserIdKey()) : server::MakePostgresStorage(target, servertest::TestUserIdKey());
    }

    // The dump as the engine takes it: PostgreSQL has no PRAGMA, and the dump's
    // own transaction lines are left to the engine's script runner.
    void LoadFixture() {
        std::istringstream lines(FixtureSql());
        std::string script, line;
        while (std::getline(lines, line)) {
            // rfind with position 0 can match only at the start of the line, so a row whose text
            // contains one of these words is kept.
            bool sqliteOnly = line.rfind("PRAGMA", 0) == 0 || line.rfind("BEGIN TRANSACTION", 0) == 0 ||
                              line.rfind("COMMIT", 0) == 0;
            if (GetParam() == Engine::Postgres && sqliteOnly) continue;
            script += line + "\n";
        }
        // The ASSERT macros return from the function they stand in without a value, so this helper
        // has to return void.
        ASSERT_NE(script.find("INSERT INTO paintings"), std::string::npos) << "fixture not found";
        Connect()->ExecuteScript(script);
    }

    // A placeholder can stand for a value but not for a table name, so the name is joined into the
    // text; callers pass fixed names.
    int64_t Count(server::SqlConnection& c, const std::string& table) {
        return c.Execute("SELECT COUNT(*) FROM " + table, {}).rows.at(0).Int(0);
    }

    // Today's migrations and one more that adds a column with a default.
    static std::vector<SchemaMigration> WithExtraColumn() {
        std::vector<SchemaMigration> list = server::SchemaMigrations();
        // Versions run from 1 without gaps, so the next number is the size plus one: after four
        // migrations this one would be number 5. MigrateSchema refuses a list with a gap.
        list.push_back({static_cast<int>(list.size()) + 1,
                        "ALTER TABLE users ADD COLUMN bio TEXT NOT NULL DEFAULT 'none yet'"});
        return list;
    }

    TempDir dir;
    std::string target;
};

TEST_P(SchemaMigrationTest, AnUnversionedDatabaseIsAdoptedWithItsRowsIntact) {
    LoadFixture();
    auto before = Connect();
    // A database without recorded versions reads as version 0, not as an error.
    EXPECT_EQ(server::SchemaVersion(*before).value(), 0);
    const int latest = static_cast<int>(server::SchemaMigrations().size());

    {
        // The store lives in its own block so that it is closed before the table contents are
        // checked over a bare connection.
        auto store = Open();
        EXPECT_EQ(store->CountPaintings(), 5);
        auto user = store->FindUserByEmail("ada@example.com");
        ASSERT_TRUE(user);
        EXPECT_EQ(user->publicId, FIXTURE_USER);  // kept for sealing at her next log-in
        // The row's own id is a different value from the public id she logs in with. FindUserById
        // takes the public one and returns the row with the internal one, which likes and sessions
        // refer to.
        EXPECT_NE(user->id, FIXTURE_USER);
        EXPECT_EQ(user->username, "ada");
        EXPECT_TRUE(server::VerifyPassword(user->passwordHash, "correct horse"));
        auto byId = store->FindUserById(FIXTURE_USER);
        ASSERT_TRUE(byId);
        EXPECT_EQ(byId->id, user->id);
        auto liked = store->LikedPaintings(user->id, 10);
        ASSERT_EQ(liked.size(), 1u);
        EXPECT_EQ(liked[0].id, "19233322_1796879562_2");
        EXPECT_EQ(liked[0].likes, 35);  // the sample's 34 and the user's
        auto session = store->FindSession("aee0bb5ec4df997fc8c4548f56624eff4a94e27dab7c05c8be02786520d5973b");
        ASSERT_TRUE(session);
        EXPECT_EQ(session->userId, user->id);
        // The session carries the hash of the public id, which ties it to her without holding the
        // id itself.
        EXPECT_EQ(session->userIdHash, store->HashUserId(FIXTURE_USER));
        // Her like still counts as hers: a second one is a duplicate.
        EXPECT_FALSE(store->AddLike("19233322_1796879562_2", "u:" + user->id, user->id, 6).counted);
        auto themes = store->Themes();
        ASSERT_EQ(themes.size(), 1u);
        EXPECT_EQ(themes[0].id, "flowers");
        EXPECT_EQ(themes[0].end, 1700604800000);
        // Still writable in the adopted schema.
        EXPECT_TRUE(store->AddLike("18127397_1797099180_2", "g:someone", "", 5).counted);
    }
    auto c = Connect();
    EXPECT_EQ(server::SchemaVersion(*c).value(), latest);
    auto applied = c->Execute("SELECT version, applied FROM schema_version ORDER BY version", {});
    // Adoption records a row for each migration, not just one for the newest version.
    ASSERT_EQ(applied.rows.size(), static_cast<size_t>(latest));

    // Opening again applies nothing and touches no row.
    Open().reset();
    auto again = c->Execute("SELECT version, applied FROM schema_version ORDER BY version", {});
    ASSERT_EQ(again.rows.size(), applied.rows.size());
    // The applied times are compared as well, so a second opening that ran a migration again and
    // stamped it anew would show.
    for (size_t i = 0; i < again.rows.size(); ++i) EXPECT_EQ(again.rows[i].values, applied.rows[i].values);
    EXPECT_EQ(Count(*c, "paintings"), 5);
    // One like came with the dump and one is the guest's above; her refused second like added no
    // row.
    EXPECT_EQ(Count(*c, "likes"), 2);
}

// Every text value of the database's tables, for looking for a secret in them.
std::string EveryValue(server::SqlConnection& c) {
    std::string all;
    // The list is kept by hand: a new table that could hold a user id has to be added, or it goes
    // unsearched. The tables named here must exist in the dump too, since the function also runs
    // before the migration.
    for (const char* table : {"users", "sessions", "paintings", "likes", "reports", "drafts", "themes",
                              "login_failures"}) {
        for (const auto& row : c.Execute(std::string("SELECT * FROM ") + table, {}).rows) {
            // A null counts as empty text, and the bar keeps the end of one value and the start of
            // the next from forming a match together.
            for (const auto& value : row.values) all += value.value_or("") + "|";
        }
    }
    return all;
}

// The bytes of the SQLite database and its log files.
std::string FileBytes(const std::string& path) {
    // A row that was changed or deleted can leave its old bytes in free pages or in a log, where
    // no SELECT finds them, so the raw files are read. A log file that does not exist adds
    // nothing.
    std::string all;
    for (const char* suffix : {"", "-wal", "-journal"}) {
        std::ifstream in(path + suffix, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        all += bytes.str();
    }
    return all;
}

TEST_P(SchemaMigrationTest, AMigratedUserIdIsStoredOnlyHashedAndSealedAtTheNextLogin) {
    LoadFixture();
    // Shows that the search does find the id while it is there; without this the checks for its
    // absence could pass on a broken search.
    ASSERT_NE(EveryValue(*Connect()).find(FIXTURE_USER), std::string::npos) << "the fixture holds the id in clear";
    auto store = Open();
    // Opens a new connection for each check, so it sees what has been committed and not the state
    // of an older one.
    auto afterMigration = [&](const char* when) {
        EXPECT_EQ(EveryValue(*Connect()).find(FIXTURE_USER), std::string::npos) << when;
        // Only SQLite has a database file at the target that the test can read.
        if (GetParam() == Engine::Sqlite) {
            EXPECT_EQ(FileBytes(target).find(FIXTURE_USER), std::string::npos) << when;
        }
    };
    afterMigration("after the migration");

    // Sealing needs her password, which the server sees only during a log-in, so the test has to
    // go through a real one.
    LoopbackServer server(*store, dir.Path());
    GameClient ada(server.Port());
    ASSERT_EQ(ada.LogIn("ada@example.com", "correct horse").status, 200);
    EXPECT_EQ(ada.userId, FIXTURE_USER);
    auto sealed = store->FindUserByEmail("ada@example.com");
    ASSERT_TRUE(sealed);
    EXPECT_FALSE(sealed->sealedId.empty());
    EXPECT_TRUE(sealed->publicId.empty()) << "the server-key copy is dropped once sealed";
    afterMigration("after her log-in");

    // Sealed, the id still comes back at log-in and still logs in by itself.
    GameClient again(server.Port());
    // The copy under the server key is gone by now, so the id in this reply can come only from the
    // sealed one, opened with the password just sent.
    ASSERT_EQ(again.LogIn("ada@example.com", "correct horse").status, 200);
    EXPECT_EQ(again.userId, FIXTURE_USER);
    GameClient byId(server.Port());
    // This client has not logged in and sends no e-mail or password; the id in the path is all it
    // gives.
    HttpReply reply = byId.Get("users/byid/" + std::string(FIXTURE_USER));
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("\"username\":\"ada\""), std::string::npos) << reply.body;
    EXPECT_NE(reply.body.find("19233322_1796879562_2"), std::string::npos) << "her liked painting";
}

TEST_P(SchemaMigrationTest, ANewMigrationReachesAnExistingDatabaseOnce) {
    LoadFixture();
    // Brings the dump to today's version and closes the store, which leaves just the extra
    // migration for the next call to apply.
    Open().reset();
    auto c = Connect();
    auto list = WithExtraColumn();
    auto reached = server::MigrateSchema(*c, list, 42);
    ASSERT_TRUE(reached.ok()) << reached.error().message;
    EXPECT_EQ(*reached, static_cast<int>(list.size()));
    auto bio = c->Execute("SELECT username, bio FROM users", {});
    ASSERT_EQ(bio.rows.size(), 1u);
    EXPECT_EQ(bio.rows[0].Text(0), "ada");
    EXPECT_EQ(bio.rows[0].Text(1), "none yet");
    EXPECT_EQ(Count(*c, "paintings"), 5);

    auto rerun = server::MigrateSchema(*c, list, 43);
    ASSERT_TRUE(rerun.ok()) << rerun.error().message;
    EXPECT_EQ(*rerun, static_cast<int>(list.size()));
    // The second run returned the same version and must not have added a second row for it.
    EXPECT_EQ(Count(*c, "schema_version"), static_cast<int64_t>(list.size()));
    // A server that knows only the older migrations will not run on it.
    EXPECT_THROW(Open(), server::SqlError);
}

TEST_P(SchemaMigrationTest, ReportsMadeBeforeTheSplitAreSortedByReporter) {
    {
        auto c = Connect();
        // Takes only the first migration, which stops the database at version 1, where a painting
        // has a single report count. The two begin() calls must point into the same list, so
        // SchemaMigrations has to return a reference.
        std::vector<SchemaMigration> first(server::SchemaMigrations().begin(), server::SchemaMigrations().begin() + 1);
        ASSERT_TRUE(server::MigrateSchema(*c, first, 1).ok());
        // The first painting's count of 3 is made of one voter with the prefix u: and two with g:.
        // The second has one u: voter, the third no reports.
        c->ExecuteScript(
            "INSERT INTO paintings (id, step, image_hash, original_hash, created, updated, reports, hidden) VALUES "
            "('1_1_2', 2, 'h', 'h', 1, 1, 3, 1), ('2_2_2', 2, 'h', 'h', 1, 1, 1, 0), ('3_3_2', 2, 'h', 'h', 1, 1, 0, 0);"
            "INSERT INTO reports (painting_id, voter, created) VALUES "
            "('1_1_2', 'u:ann', 1), ('1_1_2', 'g:1234', 1), ('1_1_2', 'g:5678', 1), ('2_2_2', 'u:bob', 1);");
    }
    auto store = Open();
    auto hidden = store->GetPainting("1_1_2");
    // The old count of 3 is split by voter prefix into 1 from accounts and 2 anonymous.
    EXPECT_EQ(hidden->reports, 1);
    EXPECT_EQ(hidden->anonymousReports, 2);
    EXPECT_TRUE(hidden->hidden);  // for a moderator to judge
    auto shown = store->GetPainting("2_2_2");
    EXPECT_EQ(shown->reports, 1);
    EXPECT_EQ(shown->anonymousReports, 0);
    // The third painting has no reports of either kind, so it is not listed.
    EXPECT_EQ(store->ReportedPaintings().size(), 2u);
}

TEST_P(SchemaMigrationTest, AFailingMigrationLeavesTheDatabaseAtTheVersionBefore) {
    auto c = Connect();
    std::vector<SchemaMigration> list = server::SchemaMigrations();
    const int good = static_cast<int>(list.size());
    // The first statement works and the second fails. The table half_done would stay behind unless
    // the script and its version row are undone together.
    list.push_back({good + 1, "CREATE TABLE half_done (x INTEGER); INSERT INTO no_such_table VALUES (1)"});
    auto reached = server::MigrateSchema(*c, list, 1);
    ASSERT_FALSE(reached.ok());
    EXPECT_NE(reached.error().message.find("migration " + std::to_string(good + 1)), std::string::npos)
        << reached.error().message;
    // A second connection sees only what was committed, not leftovers of the one that failed.
    auto fresh = Connect();
    EXPECT_EQ(server::SchemaVersion(*fresh).value(), good);
    EXPECT_THROW(fresh->Execute("SELECT COUNT(*) FROM half_done", {}), server::SqlError);
}

TEST_P(SchemaMigrationTest, ADatabaseOfANewerServerOrAMisnumberedListIsRefused) {
    auto c = Connect();
    const int latest = static_cast<int>(server::SchemaMigrations().size());
    ASSERT_TRUE(server::MigrateSchema(*c, server::SchemaMigrations(), 1).ok());

    std::vector<SchemaMigration> gap = server::SchemaMigrations();
    // Leaves out latest + 1. The list is refused as a whole and the recorded version stays where
    // it was.
    gap.push_back({latest + 2, "CREATE TABLE never (x INTEGER)"});
    auto misnumbered = server::MigrateSchema(*c, gap, 1);
    ASSERT_FALSE(misnumbered.ok());
    EXPECT_EQ(server::SchemaVersion(*c).value(), latest);

    // Stands for a database that a later server has already taken five versions further.
    c->Execute("INSERT INTO schema_version (version, applied) VALUES ($1, $2)", {int64_t{latest + 5}, int64_t{1}});
    auto newer = server::MigrateSchema(*c, server::SchemaMigrations(), 1);
    ASSERT_FALSE(newer.ok());
    EXPECT_NE(newer.error().message.find("newer"), std::string::npos) << newer.error().message;
    // MigrateSchema hands back an error, while opening the store turns the same refusal into an
    // exception.
    EXPECT_THROW(Open(), server::SqlError);
}

INSTANTIATE_TEST_SUITE_P(Engines, SchemaMigrationTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return EngineName(info.param); });

}  // namespace
}  // namespace servertest
