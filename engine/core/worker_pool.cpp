/*
 * Runs jobs off the main thread and hands their outcomes back to it. Enqueue puts an entry on a
 * queue guarded by one mutex, a thread in WorkerLoop takes it, and RunEntry executes it and posts
 * the completion or the error callback to MainThreadQueue. A pool without threads calls RunEntry
 * straight from Enqueue. Destruction sets a stop flag, empties the queue and joins the threads.
 */
#include "engine/core/worker_pool.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

WorkerPool::WorkerPool(size_t threadCount) {
    // Touch the queue first so that it outlives a pool destroyed at exit.
    MainThreadQueue::PendingCount();
    threads.reserve(threadCount);
    try {
        for (size_t i = 0; i < threadCount; ++i) threads.emplace_back([this] { WorkerLoop(); });
    } catch (const std::system_error& e) {
        // A platform without threads (a browser page that is not cross-origin isolated):
        // the workers that did start carry on; with none, jobs run inline.
        Log::Info(std::string("Worker threads unavailable (") + e.what() + "); " +
                  (threads.empty() ? "jobs run inline" : std::to_string(threads.size()) + " started"));
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        queue.clear();
    }
    wake.notify_all();
    // Joined with the mutex released, since a worker finishing a job needs it to lower the running
    // count.
    for (std::thread& t : threads) t.join();
}

WorkerPool& WorkerPool::Shared() {
    static WorkerPool pool([] {
        unsigned cores = std::thread::hardware_concurrency();
        // Eight cores give 7, cut to 4; an unknown count, reported as 0, gives 1.
        return std::clamp<size_t>(cores > 1 ? cores - 1 : 1, 1, 4);
    }());
    return pool;
}

void WorkerPool::Enqueue(Task task, ErrorCallback onError) {
    if (threads.empty()) {
        Entry entry{std::move(task), std::move(onError)};
        RunEntry(entry);
        return;
    }
    {
        std::lock_guard lock(mutex);
        if (stopping) return;
        queue.push_back({std::move(task), std::move(onError)});
    }
    wake.notify_one();
}

void WorkerPool::WaitIdle() {
    std::unique_lock lock(mutex);
    // A job being run has left the queue, so both are checked. Its completion is posted by then
    // but may not have run.
    idle.wait(lock, [this] { return queue.empty() && running == 0; });
}

void WorkerPool::RunEntry(Entry& entry) {
    std::string failure;
    std::function<void()> completion;
    try {
        completion = entry.task();
    } catch (const std::exception& e) {
        failure = e.what();
        // An empty text would read as success below.
        if (failure.empty()) failure = "exception";
    } catch (...) {
        failure = "unknown exception";
    }
    if (!failure.empty()) {
        Log::Error("Worker job failed: " + failure);
        if (entry.onError)
            MainThreadQueue::Post([onError = std::move(entry.onError), failure] { onError(failure); });
    } else if (completion) {
        MainThreadQueue::Post(std::move(completion));
    }
}

void WorkerPool::WorkerLoop() {
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping) return;
            entry = std::move(queue.front());
            queue.pop_front();
            // Counted under the same lock as the pop, so WaitIdle cannot see an empty queue and no
            // running job in between.
            ++running;
        }
        RunEntry(entry);
        {
            std::lock_guard lock(mutex);
            --running;
            if (queue.empty() && running == 0) idle.notify_all();
        }
    }
}

}  // namespace engine
