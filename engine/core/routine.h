// Routines: timed sequences written as C++20 coroutines and hosted by a component.
//
//   engine::Routine Blink(Sprite* s) {
//       for (int i = 0; i < 3; ++i) { s->Hide(); co_await engine::WaitSeconds{0.2f}; s->Show(); co_await engine::NextFrame{}; }
//   }
//   handle = StartRoutine(Blink(s));
//
// A routine runs synchronously up to its first suspension when started; after that the
// engine resumes waiting routines at one point of the frame (stage 4, after Update, see
// engine.h), in the order they were started. A suspended routine is never resumed in
// the frame it suspended in, so each wait lasts at least one frame. Awaitables:
//   NextFrame{}        the next frame;
//   WaitSeconds{t}     t seconds of game (scaled) time: frozen while the time scale is 0;
//   WaitRealtime{t}    t seconds of real time, independent of the time scale;
//   WaitUntil{pred}    until pred() is true (checked immediately, then once a frame);
//   WaitWhile{pred}    while pred() is true;
//   another Routine    runs it as a nested step and continues when it ends;
//   a RoutineHandle    until that routine has finished or been stopped.
// The wait objects are plain values and can be awaited any number of times; each await
// measures from its own start. Routines are stopped by handle, or silently when the host
// component is disabled, its object deactivated, or destroyed. An exception escaping a
// routine is logged and ends that routine. Main thread only.
//
// g++ 12 destroys a lambda written inside a co_await expression twice, so a lambda that
// captures anything with a destructor (a shared_ptr, a string, a std::function) by value
// frees it twice. Name the lambda or the wait first, then await it:
//   engine::WaitUntil done{[job] { return job->IsDone(); }};
//   co_await done;
// Reference captures are harmless; waits built inside a plain function (not a
// coroutine) and returned to co_await are too. Depends on the standard
// library, object ids (ref.h) and the log.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/ref.h"

namespace engine {

class Component;
struct RoutineState;

// One step of waiting: the scheduler resumes the routine once `ready` returns true.
struct RoutineWait {
    std::function<bool()> ready;
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { Reset(); handle = std::exchange(o.handle, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle); }
    Handle Release() { return std::exchange(handle, {}); }

    struct promise_type {
        RoutineState* state = nullptr;     // set when started (shared along a nested chain)
        std::coroutine_handle<> parent;    // the routine awaiting this one, if nested
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    // Awaiting a Routine runs it as a nested step.
    struct NestedAwaiter {
        Routine& inner;
        bool await_ready() const noexcept { return !inner.Valid(); }
        std::coroutine_handle<> await_suspend(Handle outer) noexcept;
        void await_resume() noexcept {}
    };
    NestedAwaiter operator co_await() & { return {*this}; }
    NestedAwaiter operator co_await() && { return {*this}; }

private:
    explicit Routine(Handle h) : handle(h) {}
    void Reset() {
        if (handle) handle.destroy();
        handle = {};
    }
    Handle handle;
};

// Suspends the current routine until `wait.ready()` is true on a later frame.
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

struct NextFrame {
    WaitAwaiter operator co_await() const;
};
// The waits have constructors rather than being aggregates: g++ 12 also destroys twice
// an aggregate brace-initialised inside co_await from a copied std::function.
struct WaitSeconds {
    explicit WaitSeconds(float s = 0.0f) : seconds(s) {}
    float seconds;
    WaitAwaiter operator co_await() const;
};
struct WaitRealtime {
    explicit WaitRealtime(float s = 0.0f) : seconds(s) {}
    float seconds;
    WaitAwaiter operator co_await() const;
};
struct WaitUntil {
    WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    struct Awaiter : WaitAwaiter {
        bool now = false;
        bool await_ready() const { return now; }
    };
    Awaiter operator co_await() const;
};
struct WaitWhile {
    WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    WaitUntil::Awaiter operator co_await() const;
};

// Names one started routine. Copyable; all copies see the same routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    // True while the routine has neither finished nor been stopped.
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    // Stops it (a no-op when it already ended) and clears this handle.
    void Stop();
    void Reset() { state.reset(); }
    bool operator==(const RoutineHandle& o) const { return state.lock() == o.state.lock(); }

    WaitUntil::Awaiter operator co_await() const;

private:
    friend class RoutineScheduler;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state(std::move(s)) {}
    std::weak_ptr<RoutineState> state;
};

// The engine's list of running routines. The engine drives it; components use
// StartRoutine/StopRoutine.
class RoutineScheduler {
public:
    static RoutineHandle Start(Component& host, Routine routine);
    // Stops every routine hosted by `host`.
    static void StopAll(const Component& host);
    // Stage 4: resumes every routine whose wait is over (once per frame at most).
    static void ResumeReady();
    // Number of routines not yet finished or stopped.
    static size_t RunningCount();
    // Destroys every routine (engine reset).
    static void Clear();
};

}  // namespace engine
