// The writer thread: batches under savepoints, one commit per batch, lone
// retries for what a batch could not carry.
#include "server/group_commit_writer.h"

namespace server {
namespace {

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

GroupCommitWriter::GroupCommitWriter(SqlPool& p, size_t maxBatchSize)
    : pool(p), maxBatch(maxBatchSize > 0 ? maxBatchSize : 1), thread([this] { Loop(); }) {}

GroupCommitWriter::~GroupCommitWriter() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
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

void GroupCommitWriter::Run(Work work) {
    Member member{std::move(work), {}, {}};
    std::future<void> done = member.done.get_future();
    {
        std::lock_guard lock(mutex);
        queue.push_back(&member);
    }
    wake.notify_one();
    done.get();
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
    std::vector<Member*> batch;
    while (true) {
        {
            std::unique_lock lock(mutex);
            // Stopping still drains the queue: its callers are waiting.
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty()) return;
            while (!queue.empty() && batch.size() < maxBatch) {
                batch.push_back(queue.front());
                queue.pop_front();
            }
        }
        RunBatch(batch);
        batch.clear();
    }
}

void GroupCommitWriter::RunBatch(std::vector<Member*>& batch) {
    if (batch.size() == 1) {
        RunAlone(*batch[0]);
        return;
    }
    bool committed = false;
    try {
        SqlConnection& c = Connection();
        try {
            c.Begin();
            for (Member* m : batch) {
                c.Execute("SAVEPOINT member");
                try {
                    m->work(c);
                    c.Execute("RELEASE SAVEPOINT member");
                } catch (...) {
                    m->error = std::current_exception();
                    c.Execute("ROLLBACK TO SAVEPOINT member");
                    c.Execute("RELEASE SAVEPOINT member");
                }
            }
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
        for (Member* m : batch) {
            m->error = nullptr;
            RunAlone(*m);
        }
        return;
    }
    {
        std::lock_guard lock(mutex);
        ++commits;
    }
    for (Member* m : batch) {
        if (!m->error) {
            m->done.set_value();
        } else if (IsUniqueViolation(m->error)) {
            m->done.set_exception(m->error);
        } else {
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
            m.work(c);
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
        m.done.set_exception(std::current_exception());
        return;
    }
    {
        std::lock_guard lock(mutex);
        ++commits;
    }
    m.done.set_value();
}

}  // namespace server
