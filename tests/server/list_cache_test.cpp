// What each kind of write does to the cached list replies: a like leaves them
// to age out (its count shows within the cache's second), a completion ends the
// feed pages at once, and a painting hidden by reports or losing its creator
// leaves every list holding it at once. Also the cache's own guard: a reply made
// across such a write is not kept.
#include <gtest/gtest.h>

#include <atomic>

#include "protocol/file_id.h"
#include "protocol/json_mapping.h"
#include "server/response_cache.h"
#include "server/sqlite/sqlite_storage.h"
#include "server_test_support.h"

namespace servertest {
namespace {

bool Holds(const std::vector<protocol::FileData>& list, const std::string& id) {
    for (const auto& f : list)
        if (f.id == id) return true;
    return false;
}

const protocol::FileData* Find(const std::vector<protocol::FileData>& list, const std::string& id) {
    for (const auto& f : list)
        if (f.id == id) return &f;
    return nullptr;
}

class ListCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", servertest::TestUserIdKey());
        srv = std::make_unique<LoopbackServer>(*store, dir.Path(), FastConfig(), [this] { return now.load(); });
    }

    std::string Add(int step, const std::string& creator1Id) {
        server::PaintingRow p;
        p.id = protocol::MakeFileId(rng);
        p.step = step;
        p.imageHash = p.originalHash = std::string(64, 'a');
        p.creator1Id = creator1Id;
        p.created = p.updated = now - 1000 * (++age);
        EXPECT_EQ(store->InsertPainting(p), server::InsertResult::Inserted);
        return p.id;
    }

    std::vector<protocol::FileData> Top(GameClient& c) {
        return *protocol::ParseFileDataArray(c.Get("get/top/0").body);
    }
    std::vector<protocol::FileData> Hot(GameClient& c) { return *protocol::ParseFileDataArray(c.Get("get/hot").body); }
    protocol::FileListResponse Feed(GameClient& c) {
        return *protocol::ParseFileListResponse(c.Get("get/files/0").body);
    }

    TempDir dir;
    std::atomic<int64_t> now{1766430000000};
    int64_t age = 0;
    std::mt19937 rng{5};
    std::unique_ptr<server::Storage> store;
    std::unique_ptr<LoopbackServer> srv;
};

TEST_F(ListCacheTest, ALikeShowsInTheListsWithinTheCachesSecond) {
    const std::string a = Add(2, ""), b = Add(2, "");
    GameClient viewer(srv->Port()), voter(srv->Port());
    ASSERT_EQ(Find(Top(viewer), a)->likes, 0);
    EXPECT_TRUE(Hot(viewer).empty());
    ASSERT_EQ(voter.Get("likes/like/" + a).body, "true");
    // The lists may still show the count they were made with...
    EXPECT_EQ(Find(Top(viewer), a)->likes, 0);
    EXPECT_TRUE(Hot(viewer).empty());
    // ...but only until the cache's second is over.
    now += 1001;
    auto top = Top(viewer);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].id, a);
    EXPECT_EQ(top[0].likes, 1);
    EXPECT_EQ(Find(top, b)->likes, 0);
    ASSERT_EQ(Hot(viewer).size(), 1u);
}

TEST_F(ListCacheTest, ACompletionEndsTheFeedPagesAtOnce) {
    GameClient painter(srv->Port()), viewer(srv->Port());
    // Page 0 deals the newest painting and every fifth after it.
    std::vector<std::string> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(Add(1, ""));
    const std::string open = ids[0], other = ids[5];
    auto before = Feed(viewer);
    ASSERT_TRUE(Holds(before.step1, open));
    ASSERT_TRUE(Holds(before.step1, other));
    ASSERT_EQ(painter.PostPng("upload/2/" + open, AsString(CanvasPng(3))).status, 200);
    auto after = Feed(viewer);  // same moment: the cached page is gone
    EXPECT_FALSE(Holds(after.step1, open));
    EXPECT_TRUE(Holds(after.step1, other));
}

TEST_F(ListCacheTest, AHiddenPaintingLeavesEveryListHoldingItAtOnce) {
    GameClient viewer(srv->Port());
    const std::string reported = Add(2, ""), shown = Add(2, "");  // the newest is on feed page 0
    for (const std::string& id : {shown, reported})
        ASSERT_EQ(GameClient(srv->Port()).Get("likes/like/" + id).body, "true");
    now += 1001;
    ASSERT_TRUE(Holds(Top(viewer), reported));
    ASSERT_TRUE(Holds(Hot(viewer), reported));
    ASSERT_TRUE(Holds(Feed(viewer).step2, reported));
    const int hideAt = FastConfig().reportsToHide;
    for (int i = 0; i < hideAt; ++i) {
        GameClient reporter(srv->Port());
        std::string name = "reporter" + std::to_string(i);
        ASSERT_EQ(reporter.SignUp(name, name + "@example.org", "password-" + name).status, 200);
        // Until the last report the painting stays where it is.
        EXPECT_TRUE(Holds(Top(viewer), reported)) << i;
        ASSERT_EQ(reporter.Get("likes/dislike/" + reported).body, "true");
    }
    EXPECT_FALSE(Holds(Top(viewer), reported));
    EXPECT_FALSE(Holds(Hot(viewer), reported));
    EXPECT_FALSE(Holds(Feed(viewer).step2, reported));
    EXPECT_TRUE(Holds(Top(viewer), shown));
}

TEST_F(ListCacheTest, ACreatorLeavingAPaintingShowsAtOnce) {
    GameClient ann(srv->Port()), viewer(srv->Port());
    ASSERT_EQ(ann.SignUp("ann", "ann@example.org", "password-ann").status, 200);
    const std::string id = Add(2, store->FindUserById(ann.userId)->id);
    ASSERT_EQ(Find(Top(viewer), id)->creator1Username, "ann");
    ASSERT_EQ(ann.Get("piece/deletereferencetouserfrompiece/" + id).body, "true");
    EXPECT_EQ(Find(Top(viewer), id)->creator1Username, "");
}

TEST(ResponseCache, AReplyMadeAcrossAWriteThatEndsItIsNotKept) {
    using server::ResponseCache;
    struct Case {
        const char* what;
        ResponseCache::Kind kind;
        bool feedChanged;
        std::string changedPainting;  // empty: none
        bool kept;
    };
    const Case cases[] = {
        {"nothing written", ResponseCache::Kind::Feed, false, "", true},
        {"a new painting, feed page", ResponseCache::Kind::Feed, true, "", false},
        {"a new painting, ranked list", ResponseCache::Kind::Ranked, true, "", true},
        {"a painting hidden that the reply shows", ResponseCache::Kind::Ranked, false, "p1", false},
        {"a painting hidden that the reply leaves out", ResponseCache::Kind::Feed, false, "p9", false},
    };
    for (const Case& c : cases) {
        ResponseCache cache(1000);
        ResponseCache::Stamp stamp = cache.Now();
        if (c.feedChanged) cache.FeedChanged();
        if (!c.changedPainting.empty()) cache.PaintingChanged(c.changedPainting);
        cache.Put("k", c.kind, stamp, 5000, "body", {"p1", "p2"});
        EXPECT_EQ(cache.Get("k", 5000).has_value(), c.kept) << c.what;
    }
    // Kept entries: a feed page ends with the next painting, any entry with its age,
    // and a hide ends the entries that hold the painting only.
    ResponseCache cache(1000);
    cache.Put("feed", ResponseCache::Kind::Feed, cache.Now(), 5000, "f", {"p1"});
    cache.Put("top", ResponseCache::Kind::Ranked, cache.Now(), 5000, "t", {"p2"});
    cache.Put("hot", ResponseCache::Kind::Ranked, cache.Now(), 5000, "h", {"p3"});
    cache.FeedChanged();
    EXPECT_FALSE(cache.Get("feed", 5000));
    cache.PaintingChanged("p2");
    EXPECT_FALSE(cache.Get("top", 5000));
    EXPECT_EQ(cache.Get("hot", 6000).value_or(""), "h");
    EXPECT_FALSE(cache.Get("hot", 6001));
}

}  // namespace
}  // namespace servertest
