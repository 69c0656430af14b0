// A small pool of worker threads for decode and parse jobs. A job runs on a worker;
// its completion callback (with the job's result, if it has one) is posted to the
// MainThreadQueue and so runs on the main thread during the frame loop's Drain().
// Jobs must not touch scene objects; completions may. Depends on the log and the queue.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/core/main_thread_queue.h"

namespace engine {

class WorkerPool {
public:
    using ErrorCallback = std::function<void(const std::string& message)>;

    // Starts `threadCount` workers. With none (0, or a platform that cannot start threads)
    // each job runs inline, inside Run(); its completion still waits for the main thread's
    // next Drain(), so callers see the same order either way.
    explicit WorkerPool(size_t threadCount);
    // Waits for the running jobs; jobs not yet started are dropped, their callbacks never run.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The engine's shared pool: up to four workers, one core left to the main thread.
    static WorkerPool& Shared();

    // Runs `job` on a worker. When it returns, `onComplete` is posted to the main
    // thread, with the job's result as its argument when the job returns one. When the job
    // throws, the error is logged and `onError` (if given) is posted instead.
    template <class Job, class Done = std::nullptr_t>
    void Run(Job job, Done onComplete = nullptr, ErrorCallback onError = {});

    // Blocks until no job is queued or running (tests, shutdown).
    void WaitIdle();
    size_t threadCount() const { return threads.size(); }

private:
    // A task runs on a worker and returns what to post to the main thread (may be empty).
    using Task = std::function<std::function<void()>()>;
    struct Entry {
        Task task;
        ErrorCallback onError;
    };
    void Enqueue(Task task, ErrorCallback onError);
    // Runs one job and posts its completion or its error to the main thread.
    void RunEntry(Entry& entry);
    void WorkerLoop();

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Entry> queue;
    size_t running = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
};

template <class Job, class Done>
void WorkerPool::Run(Job job, Done onComplete, ErrorCallback onError) {
    using Result = std::invoke_result_t<Job&>;
    constexpr bool noCallback = std::is_same_v<Done, std::nullptr_t>;
    Enqueue([job = std::move(job), onComplete = std::move(onComplete)]() mutable -> std::function<void()> {
        if constexpr (std::is_void_v<Result>) {
            job();
            if constexpr (noCallback) return {};
            else return [onComplete]() mutable { onComplete(); };
        } else if constexpr (noCallback) {
            (void)job();
            return {};
        } else {
            // Shared so that the posted callback stays copyable whatever the result type.
            auto result = std::make_shared<Result>(job());
            return [onComplete, result]() mutable { onComplete(std::move(*result)); };
        }
    }, std::move(onError));
}

}  // namespace engine
