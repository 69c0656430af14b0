// The one writer of a SQL store. Request threads hand it their writes; it takes
// everything queued, runs it in one transaction (each write under a savepoint
// of its own) and commits once, so a crowd of concurrent likes costs one sync
// of the disk instead of one each. A caller returns only after the transaction
// holding its write is committed, so a reply never claims a write that a crash
// could still lose.
//
// A write that throws is rolled back to its savepoint and the others go on; one
// that failed for any reason but a unique key (a deadlock with another server
// process, a lost connection) is tried once more in a transaction of its own.
// When the batch itself cannot begin or commit, every member is run alone.
//
// Must not depend on the storage interface, HTTP or anything of the engine.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/sql_connection.h"

namespace server {

class GroupCommitWriter {
public:
    using Work = std::function<void(SqlConnection&)>;
    // Told once: nothing when the write is committed, else what it threw.
    using Done = std::function<void(std::exception_ptr)>;

    explicit GroupCommitWriter(SqlPool& pool, size_t maxBatch = 512);
    ~GroupCommitWriter();
    GroupCommitWriter(const GroupCommitWriter&) = delete;
    GroupCommitWriter& operator=(const GroupCommitWriter&) = delete;

    // Runs `work` inside a transaction and returns once that transaction is
    // committed; rethrows what `work` threw (its own changes undone). `work` may
    // run twice (see above), so it must only write through the connection and
    // set its own results afresh each time.
    void Run(Work work);
    // The same without waiting: `done` runs once on the writer's completion
    // thread after the commit (or the failure). `done` must not throw and must
    // not wait for another write.
    void Submit(Work work, Done done);

    // Transactions committed so far, batches and lone retries alike.
    uint64_t Commits() const;
    // Writes waiting for the next batch.
    size_t Queued() const;

private:
    struct Member {
        Work work;
        Done done;
        std::exception_ptr error;
    };
    void Loop();
    void CompletionLoop();
    // Hands finished members to the completion thread.
    void Finish(std::vector<std::unique_ptr<Member>>& members);
    // Runs the batch; every member leaves it with `error` set or not.
    void RunBatch(std::vector<std::unique_ptr<Member>>& batch);
    // Leaves what the member's write threw in its `error`.
    void RunAlone(Member& member);
    // The writer's own connection, kept from batch to batch so its prepared
    // statements stay warm; opened again after a failure.
    SqlConnection& Connection();
    void DropConnection();

    SqlPool& pool;
    size_t maxBatch;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::unique_ptr<Member>> queue;
    bool stopping = false;
    uint64_t commits = 0;
    std::optional<SqlPool::Lease> connection;  // the writer thread's only
    // Members whose outcome is known, for the completion thread.
    std::mutex finishedMutex;
    std::condition_variable finishedWake;
    std::vector<std::unique_ptr<Member>> finished;
    bool writerDone = false;
    std::thread completions;
    std::thread thread;
};

}  // namespace server
