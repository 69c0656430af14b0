// The writer thread: batches under savepoints, one commit per batch, lone
// retries for what a batch could not carry.
#include "server/group_commit_writer.h"

namespace server {
namespace {

// A stored exception can only be examined by throwing it again. Callers must pass a non-null
// pointer, since rethrowing a null one is undefined; anything other than an SqlError counts as
// false.
bool IsUniqueViolation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SqlError& e) {
        return e.uniqueViolation;
    } catch (...) {
        return false;
    }
}

}  // namespace

// A batch size of 0 is raised to 1, because Loop would otherwise take nothing from a non-empty
// queue and spin. Both threads start here and use the mutexes and queues at once, so they must
// stay declared after those members.
GroupCommitWriter::GroupCommitWriter(SqlPool& p, size_t maxBatchSize)
    : pool(p),
      maxBatch(maxBatchSize > 0 ? maxBatchSize : 1),
      completions([this] { CompletionLoop(); }),
      thread([this] { Loop(); }) {}

// The order matters: the writer drains its queue and is joined first, and only then is writerDone
// set, so the completion thread cannot leave before the last members reach it.
GroupCommitWriter::~GroupCommitWriter() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
    {
        std::lock_guard lock(finishedMutex);
        writerDone = true;
    }
    finishedWake.notify_all();
    completions.join();
    connection.reset();
}

SqlConnection& GroupCommitWriter::Connection() {
    if (!connection) connection.emplace(pool.Acquire());
    return **connection;
}

void GroupCommitWriter::DropConnection() {
    if (connection) connection->Discard();
    connection.reset();
}

// Blocks until the completion thread has set the promise. Calling this from a Done callback or
// from inside a Work would therefore wait on the very thread that has to finish it.
void GroupCommitWriter::Run(Work work) {
    std::promise<void> promise;
    std::future<void> done = promise.get_future();
    Submit(std::move(work), [&promise](std::exception_ptr error) {
        if (error)
            promise.set_exception(error);
        else
            promise.set_value();
    });
    done.get();
}

void GroupCommitWriter::Submit(Work work, Done done) {
    SubmitWithSteps([work = std::move(work)](SqlConnection& c, BatchContext&) { work(c); }, std::move(done));
}

void GroupCommitWriter::SubmitWithSteps(BatchWork work, Done done) {
    auto member = std::make_unique<Member>(Member{std::move(work), std::move(done), {}});
    {
        std::lock_guard lock(mutex);
        queue.push_back(std::move(member));
    }
    wake.notify_one();
}

uint64_t GroupCommitWriter::Commits() const {
    std::lock_guard lock(mutex);
    return commits;
}

size_t GroupCommitWriter::Queued() const {
    std::lock_guard lock(mutex);
    return queue.size();
}

void GroupCommitWriter::Loop() {
    std::vector<std::unique_ptr<Member>> batch;
    while (true) {
        {
            std::unique_lock lock(mutex);
            // Stopping still drains the queue: its callers are waiting.
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty()) return;
            // With 600 writes queued and a limit of 512, this turn takes 512 and the next takes
            // the other 88 without sleeping. The lock is released before the batch runs, so new
            // writes gather meanwhile.
            while (!queue.empty() && batch.size() < maxBatch) {
                batch.push_back(std::move(queue.front()));
                queue.pop_front();
            }
        }
        RunBatch(batch);
        Finish(batch);
    }
}

void GroupCommitWriter::Finish(std::vector<std::unique_ptr<Member>>& members) {
    {
        std::lock_guard lock(finishedMutex);
        if (finished.empty()) {
            finished.swap(members);
        } else {
            for (auto& m : members) finished.push_back(std::move(m));
        }
    }
    members.clear();
    finishedWake.notify_one();
}

void GroupCommitWriter::CompletionLoop() {
    std::vector<std::unique_ptr<Member>> telling;
    while (true) {
        {
            std::unique_lock lock(finishedMutex);
            finishedWake.wait(lock, [&] { return writerDone || !finished.empty(); });
            if (finished.empty()) return;
            telling.swap(finished);
        }
        // Callbacks run without finishedMutex, so a slow one does not hold up the writer in
        // Finish.
        for (auto& m : telling) m->done(m->error);
        telling.clear();
    }
}

void GroupCommitWriter::RunBatch(std::vector<std::unique_ptr<Member>>& batch) {
    // A single member needs no savepoint: its own transaction already isolates it.
    if (batch.size() == 1) {
        RunAlone(*batch[0]);
        return;
    }
    bool committed = false;
    try {
        SqlConnection& c = Connection();
        try {
            c.Begin();
            BatchContext context;
            for (auto& m : batch) {
                c.Execute("SAVEPOINT member");
                try {
                    m->work(c, context);
                    c.Execute("RELEASE SAVEPOINT member");
                } catch (...) {
                    m->error = std::current_exception();
                    // Rolling back to a savepoint leaves it in place, so it is released as well
                    // before the next member reuses the name. If either statement throws, the
                    // outer handler abandons the whole batch.
                    c.Execute("ROLLBACK TO SAVEPOINT member");
                    c.Execute("RELEASE SAVEPOINT member");
                }
            }
            context.RunSteps(c);
            c.Commit();
            committed = true;
        } catch (...) {
            // The connection is in no known state: it is not reused.
            try {
                c.Rollback();
            } catch (...) {
            }
            DropConnection();
        }
    } catch (...) {
        // No connection to be had: each member finds out for itself below.
    }
    if (!committed) {
        for (auto& m : batch) {
            // Outcomes from the abandoned transaction no longer count, not even a unique
            // violation, so each member starts afresh.
            m->error = nullptr;
            RunAlone(*m);
        }
        return;
    }
    {
        std::lock_guard lock(mutex);
        ++commits;
    }
    for (auto& m : batch) {
        // If A succeeds, B hits a unique key and C deadlocks, B keeps its error and only C runs
        // again, after the batch's commit.
        if (m->error && !IsUniqueViolation(m->error)) {
            m->error = nullptr;
            RunAlone(*m);
        }
    }
}

void GroupCommitWriter::RunAlone(Member& m) {
    try {
        SqlConnection& c = Connection();
        try {
            SqlTransaction tx(c);
            // A fresh context keeps shares left in a failed batch's steps from being applied here.
            BatchContext context;
            m.work(c, context);
            context.RunSteps(c);
            tx.Commit();
        } catch (const SqlError& e) {
            // A refused unique key leaves the connection as good as it was.
            if (!e.uniqueViolation) DropConnection();
            throw;
        } catch (...) {
            DropConnection();
            throw;
        }
    } catch (...) {
        m.error = std::current_exception();
        return;
    }
    {
        std::lock_guard lock(mutex);
        ++commits;
    }
    m.error = nullptr;
}

}  // namespace server
