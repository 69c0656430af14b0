// One suite for both storage engines: the same calls must give the same answers
// on SQLite and on PostgreSQL, duplicates included, under concurrency too.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "server_test_support.h"

namespace servertest {
namespace {

using server::InsertResult;
using server::PaintingQuery;
using server::PaintingRow;

// Runs each test body once per engine, with its own temporary directory and store. The members are
// destroyed in reverse order, so the store closes before the directory it was given goes away;
// keep dir declared above store.
class StorageTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        store = MakeStorage(GetParam(), dir.Path());
        // A skip in SetUp keeps the test body from running, which is why the tests use store
        // without a null check.
        if (!store) GTEST_SKIP() << "PostgreSQL tests skipped: " << TestPostgres::Reason();
    }

    server::UserRow User(const std::string& name) {
        server::UserRow u;
        u.publicId = std::string(32, 'a');
        // Each character of the name picks one hex digit, and the rest stays 'a'. For "ann", 'a'
        // is 97 and 97 % 16 = 1, 'n' is 110 and 110 % 16 = 14, so the id starts with "1ee". Names
        // whose characters agree modulo 16, such as "a" and "q", get the same id.
        for (size_t i = 0; i < name.size() && i < 32; ++i) u.publicId[i] = "0123456789abcdef"[name[i] % 16];
        u.username = name;
        u.email = name + "@example.org";
        u.passwordHash = "h";
        u.created = 1;
        return u;
    }

    // Only builds the row; the test inserts it. All rows made here share one image hash, so a test
    // that looks at images has to set its own.
    PaintingRow Painting(const std::string& id, int step, int64_t created, const std::string& creator1 = "") {
        PaintingRow p;
        p.id = id;
        p.step = step;
        p.imageHash = std::string(64, 'a');
        p.originalHash = p.imageHash;
        p.creator1Id = creator1;
        p.created = p.updated = created;
        return p;
    }

    TempDir dir;
    std::unique_ptr<server::Storage> store;
};

TEST_P(StorageTest, UsersAreUniqueByNameAndEmail) {
    auto ann = User("ann");
    EXPECT_EQ(store->CreateUser(ann), InsertResult::Inserted);
    auto sameName = User("ann");
    // Public id and email are changed so that the username is the only thing left to collide.
    sameName.publicId = std::string(32, 'b');
    sameName.email = "other@example.org";
    EXPECT_EQ(store->CreateUser(sameName), InsertResult::Duplicate);
    auto sameEmail = User("bob");
    // Here "bob" already differs in name and public id, so a refusal can only come from the email.
    sameEmail.email = ann.email;
    EXPECT_EQ(store->CreateUser(sameEmail), InsertResult::Duplicate);
    ASSERT_TRUE(store->FindUserByEmail(ann.email));
    // User() leaves id unset, so the tests read ann.id only after CreateUser has been called with
    // that object.
    EXPECT_EQ(store->FindUserByUsername("ann")->id, ann.id);
    EXPECT_FALSE(store->FindUserById(std::string(32, 'c')));
    // A name with SQL in it is only ever a value.
    auto odd = User("x'; DROP TABLE users; --");
    odd.publicId = std::string(32, 'd');
    EXPECT_EQ(store->CreateUser(odd), InsertResult::Inserted);
    EXPECT_TRUE(store->FindUserByUsername("x'; DROP TABLE users; --"));
    // Ann can still be read after the odd name was stored and looked up, so the quoted SQL did not
    // run against the table.
    EXPECT_EQ(store->FindUserById(ann.publicId)->id, ann.id);
}

TEST_P(StorageTest, SessionsBindAndLoginFailuresCount) {
    server::SessionRow s{"hash1", "game", 42, 1000, 10, "", ""};
    store->CreateSession(s);
    auto found = store->FindSession("hash1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->number, 42);
    EXPECT_TRUE(found->userId.empty());
    store->BindSession("hash1", "user1");
    EXPECT_EQ(store->FindSession("hash1")->userId, "user1");
    // The cutoff is later than any time in the row, and being bound to a user does not keep the
    // session alive.
    store->DeleteExpiredSessions(2000);
    EXPECT_FALSE(store->FindSession("hash1"));

    for (int64_t t : {100, 200, 300}) store->RecordLoginFailure("a@b", t);
    // Comparing whole vectors also fixes the order, oldest first.
    EXPECT_EQ(store->LoginFailuresSince("a@b", 150), (std::vector<int64_t>{200, 300}));
    store->PruneLoginFailures(250);
    // Asking from 0 shows everything still stored: pruning at 250 dropped 100 and 200 for good and
    // did not just filter them.
    EXPECT_EQ(store->LoginFailuresSince("a@b", 0), (std::vector<int64_t>{300}));
    store->ClearLoginFailures("a@b");
    EXPECT_TRUE(store->LoginFailuresSince("a@b", 0).empty());
}

TEST_P(StorageTest, LoginAttemptsNeverPassTheLimitUnderParallelCalls) {
    constexpr int64_t WINDOW = 600000;
    std::atomic<int> allowed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&] {
            // 16 threads with 6 tries each make 96 attempts at the same moment, all in one window.
            // The bool adds 0 or 1 to the atomic counter.
            for (int i = 0; i < 6; ++i) allowed += store->ReserveLoginAttempt("k", 1000, WINDOW, 5).allowed;
        });
    }
    for (auto& t : threads) t.join();
    // Exactly 5: more would mean two threads took the same place, fewer that a place was lost to a
    // conflict.
    EXPECT_EQ(allowed.load(), 5);
    server::LoginAttempt refused = store->ReserveLoginAttempt("k", 5000, WINDOW, 5);
    EXPECT_FALSE(refused.allowed);
    EXPECT_EQ(refused.retryAt, 1000 + WINDOW);  // the window opened with the first attempt
    EXPECT_TRUE(store->ReserveLoginAttempt("other", 5000, WINDOW, 5).allowed);
    // A given-back attempt makes room for one more; a cleared key starts again.
    store->ReleaseLoginAttempt("k");
    // Five places were taken and one was given back, so four are in use; this attempt takes the
    // fifth and the next is refused.
    EXPECT_TRUE(store->ReserveLoginAttempt("k", 6000, WINDOW, 5).allowed);
    EXPECT_FALSE(store->ReserveLoginAttempt("k", 6000, WINDOW, 5).allowed);
    store->ClearLoginAttempts("k");
    EXPECT_TRUE(store->ReserveLoginAttempt("k", 7000, WINDOW, 1).allowed);
    EXPECT_FALSE(store->ReserveLoginAttempt("k", 7000, WINDOW, 1).allowed);
    // Once the window has closed the count starts over from the next attempt.
    EXPECT_TRUE(store->ReserveLoginAttempt("k", 7000 + WINDOW, WINDOW, 1).allowed);
    // The window opened at 7000 closed at 607000, and an attempt at exactly that moment is allowed
    // and opens a new one. That one ends at 607000 + 600000 = 1207000, which is the retryAt
    // expected here.
    EXPECT_EQ(store->ReserveLoginAttempt("k", 7001 + WINDOW, WINDOW, 1).retryAt, 7000 + 2 * WINDOW);
    // The window opened at 607000 would run until 1207000, yet pruning with 608000 removes it. The
    // argument is therefore a cutoff for old entries and not the current time: passing the present
    // would also forget windows that are still open.
    store->PruneLoginAttempts(8000 + WINDOW);
    EXPECT_TRUE(store->ReserveLoginAttempt("k", 7002 + WINDOW, WINDOW, 1).allowed);
}

TEST_P(StorageTest, ListsFilterOrderAndPage) {
    auto ann = User("ann");
    store->CreateUser(ann);
    ASSERT_EQ(store->InsertPainting(Painting("1_1_2", 1, 100, ann.id)), InsertResult::Inserted);
    ASSERT_EQ(store->InsertPainting(Painting("2_1_2", 1, 200)), InsertResult::Inserted);
    EXPECT_EQ(store->InsertPainting(Painting("2_1_2", 1, 300)), InsertResult::Duplicate);
    auto done = Painting("3_1_2", 2, 300, ann.id);
    done.parentId = "2_1_2";
    done.originalHash = std::string(64, 'b');
    ASSERT_EQ(store->InsertPainting(done), InsertResult::Inserted);
    // No line sets completed on this row; inserting 3_1_2 with it as parent did.
    EXPECT_TRUE(store->GetPainting("2_1_2")->completed);
    auto themed = Painting("4_1_2", 2, 400);
    themed.theme = "Cats & Dogs";
    store->InsertPainting(themed);

    PaintingQuery open;
    open.step = 1;
    open.onlyOpen = true;
    auto step1 = store->ListPaintings(open);
    // Of the two step 1 paintings, 2_1_2 has been completed by 3_1_2, so only ann's is open.
    // Excluding her as creator then leaves nothing.
    ASSERT_EQ(step1.size(), 1u);
    EXPECT_EQ(step1[0].id, "1_1_2");
    EXPECT_EQ(step1[0].creator1Username, "ann");
    open.excludeCreator1Id = ann.id;
    EXPECT_TRUE(store->ListPaintings(open).empty());

    PaintingQuery all;
    auto step2 = store->ListPaintings(all);
    // A default query lists step 2 only, so the two step 1 rows are absent.
    ASSERT_EQ(step2.size(), 2u);
    EXPECT_EQ(step2[0].id, "4_1_2");  // newest first
    all.theme = "Cats & Dogs";
    ASSERT_EQ(store->ListPaintings(all).size(), 1u);
    all.theme = "";
    ASSERT_EQ(store->ListPaintings(all).size(), 1u);
    // Without the filter both step 2 rows match again. An offset of 1 skips the newest, 4_1_2, and
    // leaves 3_1_2, although the limit would allow five.
    all.theme.reset();
    all.offset = 1;
    all.limit = 5;
    ASSERT_EQ(store->ListPaintings(all).size(), 1u);
    EXPECT_EQ(store->ListPaintings(all)[0].id, "3_1_2");
    // Both steps count here: 1_1_2 is step 1 and 3_1_2 is step 2.
    EXPECT_EQ(store->PaintingsOfUser(ann.id, 10).size(), 2u);
    EXPECT_TRUE(store->RemoveCreator("3_1_2", ann.id));
    // The result tells whether something changed, so a second removal gives false.
    EXPECT_FALSE(store->RemoveCreator("3_1_2", ann.id));
    EXPECT_EQ(store->PaintingsOfUser(ann.id, 10).size(), 1u);
    // Removing a creator unlinks the painting but keeps its row, and the refused duplicate added
    // none.
    EXPECT_EQ(store->CountPaintings(), 4);
}

TEST_P(StorageTest, ConcurrentLikesCountOncePerVoter) {
    auto ann = User("ann");
    store->CreateUser(ann);
    store->InsertPainting(Painting("1_1_2", 2, 100, ann.id));
    std::atomic<int> counted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while threads run. The other captures
        // are references and stay valid because the threads are joined before the test ends.
        threads.emplace_back([&, t] {
            for (int voter = 0; voter < 5; ++voter) {
                // Every thread tries every voter: 5 distinct voters in all.
                auto vote = store->AddLike("1_1_2", "g:voter" + std::to_string(voter), "", 1000 + t);
                if (vote.counted) counted++;
            }
        });
    }
    for (auto& th : threads) th.join();
    // 8 threads times 5 voters make 40 calls, of which one per voter may count, whichever thread
    // comes first.
    EXPECT_EQ(counted.load(), 5);
    auto p = store->GetPainting("1_1_2");
    EXPECT_EQ(p->likes, 5);
    EXPECT_EQ(p->authorMaxLikes, 5);
    EXPECT_FALSE(store->AddLike("9_9_2", "g:x", "", 1).counted);  // no such painting

    auto feed = store->ActivityFeed(ann.id, 10);
    // The feed gathers the five likes of one painting into a single entry.
    ASSERT_EQ(feed.size(), 1u);
    EXPECT_EQ(feed[0].count, 5);
    // The times run from 1000 to 1007 depending on which threads won, so only the lower bound is
    // certain.
    EXPECT_GE(feed[0].latest, 1000);
}

TEST_P(StorageTest, ReportsHideAtThresholdAndRestore) {
    using server::Reporter;
    store->InsertPainting(Painting("1_1_2", 2, 100));
    // Anonymous reports put the painting before the moderators, however many come in.
    for (const char* voter : {"a:1", "a:2", "a:3", "a:4"})
        EXPECT_FALSE(store->AddReport("1_1_2", voter, Reporter::Anonymous, 1, 3).hidden) << voter;
    EXPECT_FALSE(store->AddReport("1_1_2", "a:1", Reporter::Anonymous, 2, 3).counted);
    // Four anonymous reports are above the threshold of 3, and the painting is still listed.
    EXPECT_EQ(store->ListPaintings(PaintingQuery{}).size(), 1u);
    EXPECT_TRUE(store->HiddenPaintings().empty());
    auto reported = store->ReportedPaintings();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].anonymousReports, 4);
    EXPECT_EQ(reported[0].reports, 0);

    // Reports from accounts hide it at the threshold.
    EXPECT_TRUE(store->AddReport("1_1_2", "u:a", Reporter::Account, 3, 3).counted);
    EXPECT_FALSE(store->AddReport("1_1_2", "u:a", Reporter::Account, 4, 3).counted);
    // The repeat by u:a did not count, so this is the second account and still below 3.
    EXPECT_FALSE(store->AddReport("1_1_2", "u:b", Reporter::Account, 5, 3).hidden);
    auto third = store->AddReport("1_1_2", "u:c", Reporter::Account, 6, 3);
    EXPECT_TRUE(third.hidden);
    // The total covers accounts only; the four anonymous reports are not in it.
    EXPECT_EQ(third.total, 3);
    EXPECT_TRUE(store->ListPaintings(PaintingQuery{}).empty());
    ASSERT_EQ(store->HiddenPaintings().size(), 1u);
    reported = store->ReportedPaintings();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported[0].hidden);
    EXPECT_EQ(reported[0].reports, 3);
    EXPECT_EQ(reported[0].anonymousReports, 4);
    // A hidden painting takes no likes, even from a new voter.
    EXPECT_FALSE(store->AddLike("1_1_2", "g:z", "", 5).counted);

    EXPECT_TRUE(store->RestorePainting("1_1_2"));
    EXPECT_FALSE(store->RestorePainting("8_8_2"));
    EXPECT_EQ(store->ListPaintings(PaintingQuery{}).size(), 1u);
    EXPECT_TRUE(store->ReportedPaintings().empty());
    EXPECT_TRUE(store->AddReport("1_1_2", "u:a", Reporter::Account, 7, 3).counted);  // reports start over
    // Restoring forgets the anonymous voters as well, so a:1 counts again.
    EXPECT_TRUE(store->AddReport("1_1_2", "a:1", Reporter::Anonymous, 7, 3).counted);
}

TEST_P(StorageTest, LikedListAndDrafts) {
    auto ann = User("ann");
    store->CreateUser(ann);
    store->InsertPainting(Painting("1_1_2", 2, 100));
    // The voter key makes the like unique, while the separate user id is what the liked list is
    // later asked for.
    store->AddLike("1_1_2", "u:" + ann.id, ann.id, 10);
    ASSERT_EQ(store->LikedPaintings(ann.id, 10).size(), 1u);
    EXPECT_TRUE(store->RemoveFromLikes(ann.id, "1_1_2"));
    EXPECT_FALSE(store->RemoveFromLikes(ann.id, "1_1_2"));
    EXPECT_TRUE(store->LikedPaintings(ann.id, 10).empty());
    EXPECT_EQ(store->GetPainting("1_1_2")->likes, 1);  // the like itself stays

    auto first = store->SaveDraft(ann.id, 2, std::string(64, 'c'), std::string("1_1_2"), "key1", 5);
    EXPECT_EQ(first.draftKey, "key1");
    EXPECT_EQ(first.paintingId, "1_1_2");
    auto again = store->SaveDraft(ann.id, 2, std::string(64, 'd'), std::nullopt, "key2", 6);
    EXPECT_EQ(again.draftKey, "key2");  // every save moves the draft to a new URL
    // A save without a painting id keeps the one from the earlier save.
    EXPECT_EQ(again.paintingId, "1_1_2");
    EXPECT_FALSE(store->DraftImage("key1"));
    EXPECT_EQ(store->DraftImage("key2"), std::string(64, 'd'));
    EXPECT_TRUE(store->ImageReferenced(std::string(64, 'd')));
    store->ClearDraft(ann.id, 2, "key3", 7);
    EXPECT_FALSE(store->DraftImage("key2"));
    // Clearing leaves a draft row under the new key but without an image, so key3 is listed by
    // Drafts while DraftImage finds nothing for it.
    EXPECT_FALSE(store->DraftImage("key3"));
    EXPECT_FALSE(store->ImageReferenced(std::string(64, 'd')));
    EXPECT_EQ(store->Drafts(ann.id)[0].draftKey, "key3");
    auto drafts = store->Drafts(ann.id);
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_TRUE(drafts[0].paintingId.empty());
}

TEST_P(StorageTest, PaintingsByIdAndTheImagesRowsName) {
    PaintingRow one = Painting("1_1_2", 1, 10);
    one.imageHash = one.originalHash = std::string(64, '1');
    PaintingRow two = Painting("2_2_2", 2, 20);
    two.imageHash = std::string(64, '2');
    two.originalHash = std::string(64, '1');
    two.parentId = "1_1_2";
    ASSERT_EQ(store->InsertPainting(one), InsertResult::Inserted);
    ASSERT_EQ(store->InsertPainting(two), InsertResult::Inserted);
    // With a threshold of 1 the first account report hides the painting at once.
    ASSERT_EQ(store->AddReport("2_2_2", "u:a", server::Reporter::Account, 30, 1).hidden, true);
    // By ids: unknown ones left out, hidden and completed ones read as they are now.
    auto rows = store->GetPaintings({"2_2_2", "9_9_9", "1_1_2", "x' OR '1'='1"});
    // The unknown id and the string with SQL in it each match no row.
    ASSERT_EQ(rows.size(), 2u);
    std::map<std::string, PaintingRow> byId;
    // Keyed by id, so the checks do not depend on the order in which an engine returns the rows.
    for (auto& r : rows) byId[r.id] = r;
    EXPECT_TRUE(byId.at("1_1_2").completed);
    EXPECT_TRUE(byId.at("2_2_2").hidden);
    EXPECT_TRUE(store->GetPaintings({}).empty());

    server::UserRow ann = User("ann");
    store->CreateUser(ann);
    store->SaveDraft(ann.id, 1, std::string(64, '3'), std::nullopt, "k1", 40);
    // Image 1 is named by both paintings, 2 by the hidden one and 3 by the draft alone, so each
    // kind of row must be searched.
    for (char c : std::string("123")) EXPECT_TRUE(store->ImageReferenced(std::string(64, c))) << c;
    EXPECT_FALSE(store->ImageReferenced(std::string(64, '4')));
    auto named = store->ReferencedImages();
    EXPECT_EQ(std::set<std::string>(named.begin(), named.end()),
              (std::set<std::string>{std::string(64, '1'), std::string(64, '2'), std::string(64, '3')}));
    store->ClearDraft(ann.id, 1, "k2", 50);
    EXPECT_FALSE(store->ImageReferenced(std::string(64, '3')));
    // This counts the returned list itself, not a set: image 1 is named by three columns and still
    // appears once.
    EXPECT_EQ(store->ReferencedImages().size(), 2u);
}

TEST_P(StorageTest, ThemesAndIntegrity) {
    EXPECT_EQ(store->AddTheme({"Cats & Dogs", true, 10, 20}), InsertResult::Inserted);
    EXPECT_EQ(store->AddTheme({"Cats & Dogs", true, 10, 20}), InsertResult::Duplicate);
    store->AddTheme({"Early", true, 1, 5});
    auto themes = store->Themes();
    ASSERT_EQ(themes.size(), 2u);
    // "Early" was added last and sorts after "Cats & Dogs" by name, so the order must come from
    // its earlier times.
    EXPECT_EQ(themes[0].id, "Early");
    EXPECT_EQ(store->FindTheme("Cats & Dogs")->end, 20);
    EXPECT_EQ(store->IntegrityCheck(), "ok");
}

// The engine name becomes the end of each test's name. GoogleTest wants these to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, StorageTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return EngineName(info.param); });

}  // namespace
}  // namespace servertest
