// New likes that share a transaction share one count update of their painting:
// every reply still carries its own exact total (distinct, in order, each one
// more than the last), a repeated like in the same transaction sees the likes
// ahead of it, the creator's best count follows, and when the folded update
// fails no like is answered with success before the store has really counted it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "server/sql_storage.h"
#include "server/sqlite/sqlite_storage.h"
#include "server_test_support.h"

namespace servertest {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view COUNT_UPDATE = "UPDATE paintings SET likes = likes +";

// What the test does to the store's connections: hold the first new like in
// the writer (so the likes sent meanwhile queue into one transaction), and
// refuse count updates that add more than one like, or every one.
struct Control {
    enum class FailCounts { Never, Folded, Always };
    std::mutex mutex;
    std::condition_variable changed;
    bool holdNextLike = false;
    bool holding = false;
    FailCounts failCounts = FailCounts::Never;
    int refused = 0;
    int largestFold = 0;
};

class ControlledConnection final : public server::SqlConnection {
public:
    ControlledConnection(std::unique_ptr<server::SqlConnection> c, Control& k) : inner(std::move(c)), control(k) {}
    server::SqlResult Execute(std::string_view sql, const std::vector<server::SqlValue>& params) override {
        if (sql.starts_with("INSERT INTO likes")) {
            std::unique_lock lock(control.mutex);
            if (control.holdNextLike) {
                control.holdNextLike = false;
                control.holding = true;
                control.changed.notify_all();
                control.changed.wait(lock, [&] { return !control.holding; });
            }
        }
        if (sql.starts_with(COUNT_UPDATE) && params.size() > 1) {
            const int64_t added = std::get<int64_t>(params[1]);
            std::lock_guard lock(control.mutex);
            control.largestFold = std::max(control.largestFold, static_cast<int>(added));
            if (control.failCounts == Control::FailCounts::Always ||
                (control.failCounts == Control::FailCounts::Folded && added > 1)) {
                ++control.refused;
                throw server::SqlError("count update refused", false);
            }
        }
        return inner->Execute(sql, params);
    }
    void ExecuteScript(std::string_view sql) override { inner->ExecuteScript(sql); }
    void Begin() override { inner->Begin(); }
    void Commit() override { inner->Commit(); }
    void Rollback() override { inner->Rollback(); }
    std::string IntegrityCheck() override { return inner->IntegrityCheck(); }

private:
    std::unique_ptr<server::SqlConnection> inner;
    Control& control;
};

struct Reply {
    bool told = false;
    server::VoteResult vote;
    bool failed = false;
};

TEST(LikeFoldTest, LikesOfOneTransactionGetExactTotalsAndFailedFoldsAreNeverAnsweredAsCounted) {
    struct Case {
        const char* name;
        Control::FailCounts failCounts;
        bool counted;  // whether the likes end up counted (after lone retries)
    };
    const Case cases[] = {
        {"folded update succeeds", Control::FailCounts::Never, true},
        {"folded update fails, each like alone succeeds", Control::FailCounts::Folded, true},
        {"every count update fails", Control::FailCounts::Always, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        TempDir dir;
        const std::string path = dir.Path() + "/overpaint.db";
        Control control;
        server::SqlStorage store(
            "sqlite",
            [&]() -> std::unique_ptr<server::SqlConnection> {
                return std::make_unique<ControlledConnection>(server::OpenSqliteConnection(path), control);
            },
            TestUserIdKey(), 8);
        server::UserRow painter;
        painter.username = "inkwell";
        painter.email = "ink@example.org";
        painter.passwordHash = "not-a-real-hash";
        ASSERT_EQ(store.CreateUser(painter), server::InsertResult::Inserted);
        server::PaintingRow p;
        p.id = "123_1_2";
        p.step = 2;
        p.imageHash = p.originalHash = std::string(64, 'a');
        p.creator1Id = painter.id;
        p.created = p.updated = 1766430000000;
        ASSERT_EQ(store.InsertPainting(p), server::InsertResult::Inserted);
        constexpr int OLD = 3;
        for (int i = 0; i < OLD; ++i) ASSERT_TRUE(store.AddLike(p.id, "old" + std::to_string(i), "", 1).counted);

        control.failCounts = tc.failCounts;
        constexpr int NEW = 40;
        // The held like, the new ones, then a second copy of new like 7 racing its first.
        std::vector<std::string> voters = {"held"};
        for (int i = 0; i < NEW; ++i) voters.push_back("new" + std::to_string(i));
        voters.push_back("new7");
        std::vector<Reply> replies(voters.size());
        size_t told = 0;
        auto like = [&](size_t i) {
            store.AddLikeThen(p.id, voters[i], "", 2, [&, i](const server::VoteResult& vote, std::exception_ptr error) {
                std::lock_guard lock(control.mutex);
                replies[i] = {true, vote, error != nullptr};
                ++told;
                control.changed.notify_all();
            });
        };
        {
            std::lock_guard lock(control.mutex);
            control.holdNextLike = true;
        }
        like(0);
        {
            std::unique_lock lock(control.mutex);
            ASSERT_TRUE(control.changed.wait_for(lock, 60s, [&] { return control.holding; }));
        }
        // Each of these is queued for the writer once AddLikeThen returns.
        for (size_t i = 1; i < voters.size(); ++i) like(i);
        {
            std::unique_lock lock(control.mutex);
            control.holding = false;
            control.changed.notify_all();
            ASSERT_TRUE(control.changed.wait_for(lock, 120s, [&] { return told == voters.size(); }));
        }

        auto stored = store.GetPainting(p.id);
        ASSERT_TRUE(stored);
        if (!tc.counted) {
            for (size_t i = 0; i < voters.size(); ++i) EXPECT_TRUE(replies[i].failed) << voters[i];
            EXPECT_EQ(stored->likes, OLD);
            continue;
        }
        std::set<int> totals;
        for (size_t i = 0; i + 1 < voters.size(); ++i) {
            ASSERT_FALSE(replies[i].failed) << voters[i];
            EXPECT_TRUE(replies[i].vote.counted) << voters[i];
            totals.insert(replies[i].vote.total);
        }
        // The held like alone, then the others in the order they were queued.
        EXPECT_EQ(replies[0].vote.total, OLD + 1);
        for (size_t i = 1; i + 1 < voters.size(); ++i) EXPECT_EQ(replies[i].vote.total, OLD + 1 + static_cast<int>(i));
        EXPECT_EQ(totals.size(), static_cast<size_t>(NEW + 1));
        // The second copy, queued last, counts nothing and sees every like ahead of it.
        const Reply& copy = replies.back();
        ASSERT_FALSE(copy.failed);
        EXPECT_FALSE(copy.vote.counted);
        EXPECT_TRUE(copy.vote.repeated);
        EXPECT_EQ(copy.vote.total, OLD + 1 + NEW);
        EXPECT_EQ(stored->likes, OLD + 1 + NEW);
        EXPECT_EQ(stored->authorMaxLikes, OLD + 1 + NEW);
        if (tc.failCounts == Control::FailCounts::Never) {
            EXPECT_EQ(control.largestFold, NEW);
        } else {
            EXPECT_GT(control.refused, 0);
        }
    }
}

}  // namespace
}  // namespace servertest
