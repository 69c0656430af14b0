// Hands work back to the main thread: any thread may Post a callback, and the frame
// loop runs everything posted so far by calling MainThreadQueue::Drain() once per frame
// (the engine calls it at the start of the frame's update stage). Callbacks posted while
// draining run on the next Drain. Depends only on the log.
#pragma once

#include <cstddef>
#include <functional>

namespace engine {

class MainThreadQueue {
public:
    // Thread-safe. The callback runs on the main thread during a later Drain().
    static void Post(std::function<void()> callback);
    // Main thread: runs every callback posted before this call, in posting order, and
    // returns how many ran. A callback that throws is logged and the rest still run.
    static size_t Drain();
    // Callbacks waiting for the next Drain().
    static size_t PendingCount();
    // Drops every waiting callback without running it (shutdown, tests).
    static void Clear();
};

}  // namespace engine
