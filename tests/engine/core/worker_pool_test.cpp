// Worker jobs and their completions on the main thread.
#include "engine/core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"

using engine::MainThreadQueue;
using engine::WorkerPool;

namespace {

class WorkerPoolTest : public ::testing::Test {
protected:
    // The queue is static and outlives a single test. Clearing it on both sides keeps a leftover
    // callback, whose captured locals may be gone, from running in the next test or changing its
    // counts.
    void SetUp() override { MainThreadQueue::Clear(); }
    void TearDown() override { MainThreadQueue::Clear(); }
};

TEST_F(WorkerPoolTest, CompletionsRunOnTheMainThreadOnlyWhenDrained) {
    WorkerPool pool(3);
    const std::thread::id mainId = std::this_thread::get_id();
    // The counter is atomic because three workers may raise it at once. The results vector needs
    // no lock, since it is touched in completions and those run on this thread.
    std::atomic<int> jobsOffMain{0};
    std::vector<int> results;
    for (int i = 0; i < 20; ++i) {
        pool.Run([i, &jobsOffMain, mainId] {
                     if (std::this_thread::get_id() != mainId) ++jobsOffMain;
                     return i * i;
                 },
                 [&results, mainId](int v) {
                     EXPECT_EQ(std::this_thread::get_id(), mainId);
                     results.push_back(v);
                 });
    }
    // Idle means that the jobs have finished, not that their completions have run; those still sit
    // in the queue, which the next checks rely on.
    pool.WaitIdle();
    EXPECT_EQ(jobsOffMain.load(), 20);
    EXPECT_TRUE(results.empty()) << "nothing runs before the frame drains the queue";
    EXPECT_EQ(MainThreadQueue::Drain(), 20u);
    ASSERT_EQ(results.size(), 20u);
    int sum = 0;
    for (int v : results) sum += v;
    // The sum does not depend on the order in which the workers finished: the squares of 0 to 19
    // add up to 19 * 20 * 39 / 6 = 2470.
    EXPECT_EQ(sum, 2470);
    EXPECT_EQ(MainThreadQueue::Drain(), 0u);
}

TEST_F(WorkerPoolTest, VoidJobsAndJobsWithoutCallback) {
    WorkerPool pool(1);
    std::atomic<int> ran{0};
    bool done = false;
    pool.Run([&ran] { ++ran; }, [&done] { done = true; });
    pool.Run([&ran] { ++ran; });
    pool.Run([&ran] { return ++ran; });
    pool.WaitIdle();
    EXPECT_EQ(ran.load(), 3);
    // Three jobs ran, but just the first was given a completion, so one callback is queued. The
    // third job's return value is dropped.
    EXPECT_EQ(MainThreadQueue::Drain(), 1u);
    EXPECT_TRUE(done);
}

TEST_F(WorkerPoolTest, ThrowingJobReportsItsErrorAndSkipsTheCompletion) {
    engine::LogCapture log;
    WorkerPool pool(2);
    bool completed = false;
    std::string error;
    // The explicit int return type is needed: a lambda that only throws would be deduced as void
    // and would not match a completion that takes an int.
    pool.Run([]() -> int { throw std::runtime_error("bad bytes"); },
             [&completed](int) { completed = true; },
             [&error](const std::string& m) { error = m; });
    pool.WaitIdle();
    MainThreadQueue::Drain();
    EXPECT_FALSE(completed);
    EXPECT_EQ(error, "bad bytes");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Worker job failed: bad bytes"));
}

// A pool without threads (how a page without cross-origin isolation runs) keeps the
// contract: the job runs at once on the caller, the completion or the error only at Drain.
TEST_F(WorkerPoolTest, APoolWithoutThreadsRunsJobsInlineAndStillDefersCompletions) {
    engine::LogCapture log;
    WorkerPool pool(0);
    EXPECT_EQ(pool.threadCount(), 0u);
    const std::thread::id mainId = std::this_thread::get_id();
    std::thread::id ranOn;
    int result = 0;
    std::string error;
    pool.Run([&ranOn] {
        ranOn = std::this_thread::get_id();
        return 7;
    }, [&result](int v) { result = v; });
    pool.Run([]() -> int { throw std::runtime_error("bad bytes"); }, [](int) { ADD_FAILURE(); },
             [&error](const std::string& m) { error = m; });
    // These checks stand before Drain() on purpose: the job has already run on this thread, yet
    // neither its result nor the other job's error has been delivered.
    EXPECT_EQ(ranOn, mainId);
    EXPECT_EQ(result, 0) << "the completion waits for the frame's drain";
    EXPECT_TRUE(error.empty());
    pool.WaitIdle();
    // The completion of the first job and the error callback of the second count as one queued
    // entry each.
    EXPECT_EQ(MainThreadQueue::Drain(), 2u);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(error, "bad bytes");
}

TEST_F(WorkerPoolTest, CallbackPostedWhileDrainingWaitsForTheNextDrain) {
    int order = 0, first = 0, second = 0;
    MainThreadQueue::Post([&] {
        first = ++order;
        MainThreadQueue::Post([&] { second = ++order; });
    });
    MainThreadQueue::Post([] { throw std::runtime_error("oops"); });
    engine::LogCapture log;
    // The count covers the two callbacks present when the drain began. The one that throws is
    // counted and logged and does not escape Drain(); the one posted from inside stays for the
    // next call, where it gets order 2.
    EXPECT_EQ(MainThreadQueue::Drain(), 2u);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "oops"));
    EXPECT_EQ(MainThreadQueue::Drain(), 1u);
    EXPECT_EQ(second, 2);
}

TEST_F(WorkerPoolTest, DestroyingThePoolFinishesTheRunningJobAndDropsTheRest) {
    // These flags and the releasing thread are declared outside the pool's scope because they are
    // still used while the pool is being destroyed.
    std::atomic<bool> started{false}, release{false};
    std::atomic<int> ran{0};
    std::thread releaser;
    {
        WorkerPool pool(1);
        pool.Run([&] {
            started = true;
            while (!release) std::this_thread::yield();
            ++ran;
        });
        // The single worker is held by the first job, so these five can do nothing but queue. The
        // wait that follows makes sure the first job has really been picked up; otherwise it could
        // be dropped with the rest and the count would be 0.
        for (int i = 0; i < 5; ++i) pool.Run([&] { ++ran; }, [] {});
        while (!started) std::this_thread::yield();
        releaser = std::thread([&] {
            // The delay lets the scope end and the pool's destructor begin while the first job is
            // still spinning. The destructor then has to wait for the release.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release = true;
        });
    }
    // A std::thread that is still joinable when destroyed ends the program, so it is joined before
    // the checks.
    releaser.join();
    EXPECT_EQ(ran.load(), 1);
    // A dropped job must not post its completion either.
    EXPECT_EQ(MainThreadQueue::PendingCount(), 0u);
}

}  // namespace
