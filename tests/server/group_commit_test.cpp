// The store's writer: concurrent writes share one commit, each caller returns
// only with its own write committed, and a write that fails (or a batch whose
// commit fails) costs no other write its place. Run on SQLite files; the same
// writer serves PostgreSQL (the storage tests run both).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/group_commit_writer.h"
#include "server/sqlite/sqlite_storage.h"
#include "server_test_support.h"

namespace servertest {
namespace {

// A connection on which the next `failBatches` commits of transactions with
// savepoints (batches, not lone writes) fail, and every commit fails while
// `failAll` is set (a disk that refuses to sync).
class FlakyCommits final : public server::SqlConnection {
public:
    FlakyCommits(std::unique_ptr<server::SqlConnection> c, std::atomic<int>& fail, std::atomic<bool>& failEvery)
        : inner(std::move(c)), failBatches(fail), failAll(failEvery) {}
    server::SqlResult Execute(std::string_view sql, const std::vector<server::SqlValue>& params) override {
        if (sql.starts_with("SAVEPOINT")) batch = true;
        return inner->Execute(sql, params);
    }
    void ExecuteScript(std::string_view sql) override { inner->ExecuteScript(sql); }
    void Begin() override {
        batch = false;
        inner->Begin();
    }
    void Commit() override {
        if (failAll) throw server::SqlError("disk gone", false);
        if (batch && failBatches.fetch_sub(1) > 0) throw server::SqlError("disk on fire", false);
        inner->Commit();
    }
    void Rollback() override { inner->Rollback(); }
    std::string IntegrityCheck() override { return inner->IntegrityCheck(); }

private:
    std::unique_ptr<server::SqlConnection> inner;
    std::atomic<int>& failBatches;
    std::atomic<bool>& failAll;
    bool batch = false;
};

class GroupCommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.Path() + "/writes.db";
        server::OpenSqliteConnection(path)->ExecuteScript("CREATE TABLE t (k TEXT PRIMARY KEY, v INTEGER)");
        pool = std::make_unique<server::SqlPool>([this]() -> std::unique_ptr<server::SqlConnection> {
            return std::make_unique<FlakyCommits>(server::OpenSqliteConnection(path), failBatches, failAll);
        });
        writer = std::make_unique<server::GroupCommitWriter>(*pool);
    }

    // A fresh connection's view: only what was committed.
    int64_t Committed(const std::string& where = "1 = 1") {
        return server::OpenSqliteConnection(path)->Execute("SELECT COUNT(*) FROM t WHERE " + where).rows.at(0).Int(0);
    }

    // Holds the writer inside a first write until `waiting` more are queued, so
    // those make up the next batch together.
    void RunBatch(std::vector<server::GroupCommitWriter::Work> works, std::vector<std::exception_ptr>& errors) {
        errors.assign(works.size(), nullptr);
        std::atomic<bool> inside{false};
        std::thread holder([&] {
            writer->Run([&](server::SqlConnection&) {
                inside = true;
                for (int i = 0; i < 60000 && writer->Queued() < works.size(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        });
        while (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<std::thread> threads;
        for (size_t i = 0; i < works.size(); ++i) {
            threads.emplace_back([&, i] {
                try {
                    writer->Run(works[i]);
                } catch (...) {
                    errors[i] = std::current_exception();
                }
            });
        }
        for (auto& t : threads) t.join();
        holder.join();
    }

    static server::GroupCommitWriter::Work Insert(const std::string& key) {
        return [key](server::SqlConnection& c) { c.Execute("INSERT INTO t (k, v) VALUES ($1, 1)", {key}); };
    }

    TempDir dir;
    std::string path;
    std::atomic<int> failBatches{0};
    std::atomic<bool> failAll{false};
    std::unique_ptr<server::SqlPool> pool;
    std::unique_ptr<server::GroupCommitWriter> writer;
};

TEST_F(GroupCommitTest, ConcurrentWritesShareOneCommitAndEachIsCommittedOnReturn) {
    std::vector<server::GroupCommitWriter::Work> works;
    for (int i = 0; i < 64; ++i) works.push_back(Insert("k" + std::to_string(i)));
    std::vector<std::exception_ptr> errors;
    RunBatch(works, errors);
    for (const auto& e : errors) EXPECT_FALSE(e);
    EXPECT_EQ(Committed(), 64);
    EXPECT_EQ(writer->Commits(), 2u);  // the holder's, then all 64 together

    // On its return a write is visible to every other connection.
    std::atomic<int> seenCommitted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&, i] {
            std::string key = "late" + std::to_string(i);
            writer->Run(Insert(key));
            seenCommitted += Committed("k = '" + key + "'") == 1;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(seenCommitted, 16);
}

TEST_F(GroupCommitTest, AFailingWriteLosesNoOtherWriteOfItsBatch) {
    std::atomic<int> badRuns{0};
    std::vector<server::GroupCommitWriter::Work> works = {
        Insert("a"),
        // Writes a row, then fails: the row must go with it.
        [&](server::SqlConnection& c) {
            ++badRuns;
            c.Execute("INSERT INTO t (k, v) VALUES ('half', 1)");
            c.Execute("INSERT INTO no_such_table VALUES (1)");
        },
        Insert("b"),
        Insert("a"),  // a unique key: the store's own answer, not retried
        Insert("c"),
    };
    std::vector<std::exception_ptr> errors;
    RunBatch(works, errors);
    EXPECT_FALSE(errors[2]);
    EXPECT_FALSE(errors[4]);
    ASSERT_TRUE(errors[1]);
    // The two writes of "a" queue in either order: one goes in, the other meets its key.
    ASSERT_NE(!errors[0], !errors[3]);
    try {
        std::rethrow_exception(errors[0] ? errors[0] : errors[3]);
    } catch (const server::SqlError& e) {
        EXPECT_TRUE(e.uniqueViolation);
    }
    EXPECT_EQ(badRuns, 2);  // in the batch, then once alone
    EXPECT_EQ(Committed(), 3);
    EXPECT_EQ(Committed("k = 'half'"), 0);
}

TEST_F(GroupCommitTest, ABatchWhoseCommitFailsRunsEachWriteAlone) {
    std::vector<server::GroupCommitWriter::Work> works;
    for (int i = 0; i < 8; ++i) works.push_back(Insert("k" + std::to_string(i)));
    works.push_back(Insert("k0"));  // a second "k0": refused alone as in the batch
    std::vector<std::exception_ptr> errors;
    failBatches = 1;
    RunBatch(works, errors);
    for (size_t i = 1; i + 1 < works.size(); ++i) EXPECT_FALSE(errors[i]) << i;
    EXPECT_NE(!errors[0], !errors.back());
    EXPECT_EQ(failBatches.load(), 0) << "the batch's commit was tried";
    EXPECT_EQ(Committed(), 8);
}

// A write handed over without waiting hears of its outcome once, from another
// thread, and only after its commit: at that moment a fresh connection sees it.
// When no commit can be had, every write of the batch hears of a failure (none
// of success) and nothing is in the table.
TEST_F(GroupCommitTest, SubmittedWritesAreToldOnceAfterTheirCommitOrOfTheirFailure) {
    struct Outcome {
        int told = 0;
        bool failed = false;
        bool visibleWhenTold = false;
    };
    for (const bool diskFails : {false, true}) {
        SCOPED_TRACE(diskFails ? "every commit fails" : "commits succeed");
        failAll = diskFails;
        const std::string prefix = diskFails ? "lost" : "kept";
        constexpr int WRITES = 48;
        std::mutex mutex;
        std::condition_variable allTold;
        std::vector<Outcome> outcomes(WRITES);
        int told = 0;
        const auto submitter = std::this_thread::get_id();
        std::atomic<bool> toldOnSubmitter{false};
        // Held inside a first write until all are queued, so they share a batch.
        std::atomic<bool> inside{false};
        writer->Submit(
            [&](server::SqlConnection&) {
                inside = true;
                for (int i = 0; i < 60000 && writer->Queued() < WRITES; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            [](std::exception_ptr) {});
        while (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int i = 0; i < WRITES; ++i) {
            std::string key = prefix + std::to_string(i);
            writer->Submit(Insert(key), [&, i, key](std::exception_ptr error) {
                // Read before taking the lock: the check must not wait on the test.
                bool visible = Committed("k = '" + key + "'") == 1;
                std::lock_guard lock(mutex);
                toldOnSubmitter = toldOnSubmitter || std::this_thread::get_id() == submitter;
                outcomes[i].told++;
                outcomes[i].failed = error != nullptr;
                outcomes[i].visibleWhenTold = visible;
                if (++told == WRITES) allTold.notify_all();
            });
        }
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(allTold.wait_for(lock, std::chrono::seconds(120), [&] { return told == WRITES; }));
        }
        EXPECT_FALSE(toldOnSubmitter.load());
        for (int i = 0; i < WRITES; ++i) {
            EXPECT_EQ(outcomes[i].told, 1) << i;
            EXPECT_EQ(outcomes[i].failed, diskFails) << i;
            EXPECT_EQ(outcomes[i].visibleWhenTold, !diskFails) << i;
        }
        EXPECT_EQ(Committed("k LIKE '" + prefix + "%'"), diskFails ? 0 : WRITES);
    }
}

}  // namespace
// Two processes whose batches update the same rows in different orders would
// deadlock; steps therefore run in the order of their key, whatever order the
// members asked for them in.
TEST(BatchContextTest, StepsRunInTheOrderOfTheirKeysNotOfTheirAsking) {
    struct Noted final : server::BatchStep {
        Noted(std::vector<std::string>& log, std::string key) : log(log), key(std::move(key)) {}
        void BeforeCommit(server::SqlConnection&) override { log.push_back(key); }
        std::vector<std::string>& log;
        std::string key;
    };
    std::vector<std::string> log;
    server::BatchContext batch;
    for (const char* key : {"p7", "p2", "p9", "p2", "p1"}) batch.StepFor<Noted>(key, log, key);
    TempDir dir;
    auto c = server::OpenSqliteConnection(dir.Path() + "/steps.db");
    batch.RunSteps(*c);
    EXPECT_EQ(log, (std::vector<std::string>{"p1", "p2", "p7", "p9"}));
}

}  // namespace servertest
