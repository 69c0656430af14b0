/*
 * Gathers callbacks under one mutex and runs them on whichever thread calls Drain. Drain and Clear
 * both swap the waiting list into a local vector, which keeps the lock short and lets callbacks
 * use the queue themselves.
 */
#include "engine/core/main_thread_queue.h"

#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> pending;
};

Queue& TheQueue() {
    static Queue q;
    return q;
}

}  // namespace

void MainThreadQueue::Post(std::function<void()> callback) {
    if (!callback) return;
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.pending.push_back(std::move(callback));
}

size_t MainThreadQueue::Drain() {
    Queue& q = TheQueue();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.pending);
    }
    // Run outside the lock: callbacks may post again or start new jobs.
    for (auto& callback : batch) {
        // Caught for each callback, because the batch has already left the queue and an escaping
        // exception would lose the rest of it.
        try {
            callback();
        } catch (const std::exception& e) {
            Log::Error(std::string("Main-thread callback failed: ") + e.what());
        } catch (...) {
            Log::Error("Main-thread callback failed with an unknown exception");
        }
    }
    return batch.size();
}

size_t MainThreadQueue::PendingCount() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.pending.size();
}

void MainThreadQueue::Clear() {
    // Declared outside the locked block so the callbacks are destroyed after unlocking; a captured
    // object's destructor may then post without deadlock.
    std::vector<std::function<void()>> dropped;
    Queue& q = TheQueue();
    {
        std::lock_guard lock(q.mutex);
        dropped.swap(q.pending);
    }
}

}  // namespace engine
