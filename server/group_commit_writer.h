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
// Members may share work that is cheaper done once for the whole batch (adding
// up counters, say): a member asks the batch's BatchContext for a step under a
// key, leaves its share there, and the step runs once after the last member,
// inside the transaction, just before the commit. A step that throws fails the
// batch, so each member then runs alone with steps of its own.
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
#include <map>
#include <string>
#include <thread>
#include <typeindex>
#include <utility>
#include <vector>

#include "server/sql_connection.h"

namespace server {

// Work left by members of a batch for one run before its commit.
class BatchStep {
public:
    virtual ~BatchStep() = default;
    virtual void BeforeCommit(SqlConnection& c) = 0;
};

// What the members of one transaction share. A member leaves its share in a
// step only after its last statement that can fail: a member whose write is
// rolled back must not have left anything in a step.
class BatchContext {
public:
    // The step of type `Step` under `key` in this transaction, made from `args`
    // on the first asking.
    template <class Step, class... Args>
    Step& StepFor(const std::string& key, Args&&... args) {
        auto [at, made] = index.try_emplace({std::type_index(typeid(Step)), key}, steps.size());
        if (made) steps.push_back(std::make_unique<Step>(std::forward<Args>(args)...));
        return static_cast<Step&>(*steps[at->second]);
    }
    // The step asked for so far under `key`, or null.
    template <class Step>
    Step* FindStep(const std::string& key) const {
        auto at = index.find({std::type_index(typeid(Step)), key});
        return at == index.end() ? nullptr : static_cast<Step*>(steps[at->second].get());
    }
    // Steps run in the order of their type and key, not of their asking: every
    // server process then takes the rows its steps update in the same order, so
    // two processes' batches wait for each other instead of deadlocking (which
    // the database only notices after its deadlock timeout, a second by default).
    void RunSteps(SqlConnection& c) {
        for (auto& [id, at] : index) steps[at]->BeforeCommit(c);
    }

private:
    std::map<std::pair<std::type_index, std::string>, size_t> index;
    std::vector<std::unique_ptr<BatchStep>> steps;
};

class GroupCommitWriter {
public:
    using Work = std::function<void(SqlConnection&)>;
    // A write that may leave work in steps of its transaction.
    using BatchWork = std::function<void(SqlConnection&, BatchContext&)>;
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
    // The same for a write that leaves work in steps; the steps it asked for
    // have run when `done` is told of success.
    void SubmitWithSteps(BatchWork work, Done done);

    // Transactions committed so far, batches and lone retries alike.
    uint64_t Commits() const;
    // Writes waiting for the next batch.
    size_t Queued() const;

private:
    struct Member {
        BatchWork work;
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
