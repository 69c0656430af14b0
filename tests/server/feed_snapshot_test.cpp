// Feed pages while the gallery changes under a player paging through it: every
// page of one walk is cut from the same list, so nothing repeats or goes missing
// however many uploads land in between, and new work shows up with the next list.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>

#include "protocol/file_id.h"
#include "protocol/json_mapping.h"
#include "server/sqlite/sqlite_storage.h"
#include "server_test_support.h"

namespace servertest {
namespace {

class FeedSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", servertest::TestUserIdKey());
        srv = std::make_unique<LoopbackServer>(*store, dir.Path(), FastConfig(), [this] { return now.load(); });
    }

    // Paintings already in the gallery, `count` of them, each a second older than the last.
    std::vector<std::string> Existing(int step, int count, const std::function<std::string(int)>& creator) {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) {
            server::PaintingRow p;
            p.id = protocol::MakeFileId(rng);
            p.step = step;
            p.imageHash = p.originalHash = std::string(64, 'a');
            p.creator1Id = creator(i);
            p.created = p.updated = now - 1000 * (++age);
            EXPECT_EQ(store->InsertPainting(p), server::InsertResult::Inserted);
            ids.push_back(p.id);
        }
        return ids;
    }

    std::optional<protocol::FileListResponse> Page(GameClient& c, int page) {
        HttpReply r = c.Get("get/files/" + std::to_string(page));
        EXPECT_EQ(r.status, 200) << r.body;
        return protocol::ParseFileListResponse(r.body);
    }

    TempDir dir;
    std::atomic<int64_t> now{1766430000000};
    int64_t age = 0;
    std::mt19937 rng{11};
    std::unique_ptr<server::Storage> store;
    std::unique_ptr<LoopbackServer> srv;
};

TEST_F(FeedSnapshotTest, AWalkThroughThePagesHoldsStillWhileOthersUpload) {
    const server::ServerConfig config = FastConfig();
    GameClient ann(srv->Port()), bob(srv->Port()), carl(srv->Port());
    ASSERT_EQ(ann.SignUp("ann", "ann@example.org", "password-ann").status, 200);
    ASSERT_EQ(bob.SignUp("bob", "bob@example.org", "password-bob").status, 200);
    ASSERT_EQ(carl.SignUp("carl", "carl@example.org", "password-carl").status, 200);
    // Newest first: step-one paintings of others with every fifth one ann's own, then completed ones.
    // Rows name their painters by the store's internal user keys.
    const std::string annKey = store->FindUserById(ann.userId)->id, bobKey = store->FindUserById(bob.userId)->id,
                      carlKey = store->FindUserById(carl.userId)->id;
    std::vector<std::string> step1 = Existing(1, 160, [&](int i) { return i % 5 == 2 ? annKey : bobKey; });
    std::vector<std::string> step2 = Existing(2, 300, [&](int) { return carlKey; });
    std::vector<std::string> offered1;  // what ann may be offered, newest first
    for (size_t i = 0; i < step1.size(); ++i)
        if (i % 5 != 2) offered1.push_back(step1[i]);
    const size_t pages = 8;
    const size_t per1 = static_cast<size_t>(config.feedStep1PerPage), per2 = static_cast<size_t>(config.feedStep2PerPage);
    ASSERT_GT(offered1.size(), pages * per1);
    std::set<std::string> expected1(offered1.begin(), offered1.begin() + static_cast<long>(pages * per1));
    std::set<std::string> expected2(step2.begin(), step2.begin() + static_cast<long>(pages * per2));

    // Gone from the gallery during the walk, on pages not yet asked for: a completed
    // step-one painting (page 2 deals list slot 7) and two hidden ones (pages 4 and 6).
    const std::string completedLater = offered1[7];
    const std::string hiddenStep2 = step2[9];
    const std::string hiddenStep1 = offered1[5 * per1 + per1 + 3];

    std::map<std::string, int> seen1, seen2;
    std::set<std::string> uploaded;
    const int order[pages] = {3, 0, 4, 1, 2, 5, 6, 7};  // the game asks for 0 to 4 shuffled
    int uploads = 0;
    for (size_t walk = 0; walk < pages; ++walk) {
        auto page = Page(ann, order[walk]);
        ASSERT_TRUE(page) << order[walk];
        for (const auto& f : page->step1) ++seen1[f.id];
        for (const auto& f : page->step2) ++seen2[f.id];
        // Another player uploads between every two pages: 100 in all.
        for (int k = 0; k < 100 / static_cast<int>(pages) + (walk < 100 % pages ? 1 : 0); ++k) {
            std::string id = protocol::MakeFileId(rng);
            HttpReply up = bob.PostPng("upload/1/" + id, AsString(CanvasPng(static_cast<uint32_t>(1000 + uploads++))));
            ASSERT_EQ(up.status, 200) << up.body;
            uploaded.insert(id);
        }
        if (walk == 0) {
            ASSERT_TRUE(store->AddReport(hiddenStep2, "u:x", server::Reporter::Account, now, 1).hidden);
            ASSERT_TRUE(store->AddReport(hiddenStep1, "u:x", server::Reporter::Account, now, 1).hidden);
        }
        if (walk == 1) {
            ASSERT_EQ(carl.PostPng("upload/2/" + completedLater, AsString(CanvasPng(7))).status, 200);
        }
    }
    ASSERT_EQ(uploads, 100);

    for (const auto& [id, times] : seen1) EXPECT_EQ(times, 1) << "step one " << id << " offered more than once";
    for (const auto& [id, times] : seen2) EXPECT_EQ(times, 1) << "step two " << id << " offered more than once";
    std::set<std::string> got1, got2;
    for (const auto& [id, times] : seen1) got1.insert(id);
    for (const auto& [id, times] : seen2) got2.insert(id);
    expected1.erase(completedLater);
    expected1.erase(hiddenStep1);
    expected2.erase(hiddenStep2);
    EXPECT_EQ(got1, expected1);  // none skipped, no new upload, nothing of ann's own
    EXPECT_EQ(got2, expected2);

    // The next list takes the new work in: the newest step-one paintings are bob's uploads.
    now += config.feedSnapshotMs;
    std::set<std::string> fresh;
    for (int p = 0; p < 5; ++p) {
        auto page = Page(ann, p);
        ASSERT_TRUE(page);
        for (const auto& f : page->step1) {
            EXPECT_TRUE(uploaded.count(f.id)) << f.id;
            fresh.insert(f.id);
        }
    }
    EXPECT_EQ(fresh.size(), 5 * per1);
}

}  // namespace
}  // namespace servertest
