// The routine scheduler: starting, nesting, waiting, stopping and resuming coroutines.
#include "engine/core/routine.h"

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

// Runs coroutines on behalf of components, stepping them once a frame until they finish or are
// stopped. Each started routine has one state in a global list that keeps it alive, while handles
// hold only weak references. Awaiters write the innermost frame and its wait into that state, and
// ResumeReady reads both to decide what may go on. Nested routines share the state of the
// outermost one, so a stop or an escaped exception ends the whole chain. Ended states stay listed
// until the sweep closing ResumeReady, or until Clear.
struct RoutineState {
    Routine::Handle root;
    // The frame to resume next, innermost in a nested chain. It is not owned: destroying root
    // takes the nested frames with it.
    Routine::Handle current;
    RoutineWait wait;
    int waitFrame = 0;
    ObjectId host;
    bool finished = false;
    bool stopped = false;
    bool running = false;
};

namespace {
std::vector<std::shared_ptr<RoutineState>>& states() {
    static std::vector<std::shared_ptr<RoutineState>> s;
    return s;
}

// How many entries of states() each host has. Stopping a host's routines happens for
// every component that is disabled or destroyed, most of which run none: with this, a
// scene teardown costs a lookup per component instead of a walk over every routine.
uint64_t HostKey(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }
std::unordered_map<uint64_t, size_t>& hostCounts() {
    static auto* counts = new std::unordered_map<uint64_t, size_t>();  // never destroyed, like the world
    return *counts;
}

void DestroyFrames(RoutineState& s) {
    if (s.root) s.root.destroy();  // nested frames go with the awaiters that own them
    s.root = {};
    s.current = {};
}

// The flag is set before the frames go, so a destructor that stops the same routine again returns
// early. A routine that stops itself is still executing, and destroying its frame then would be
// undefined behaviour, so Resume does that once control comes back.
void StopState(RoutineState& s) {
    if (s.finished || s.stopped) return;
    s.stopped = true;
    s.wait = {};
    if (!s.running) DestroyFrames(s);
}

void Resume(RoutineState& s) {
    s.running = true;
    s.current.resume();
    s.running = false;
    if (!s.stopped && s.root.done()) s.finished = true;
    if (s.finished || s.stopped) DestroyFrames(s);
}
}  // namespace

// A nested routine that ends jumps straight into its parent, without a trip through the scheduler.
// A root has no parent and a stopped chain must not go on, so both hand control back to Resume
// through the no-op handle.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.parent && p.state && !p.state->stopped) {
        p.state->current = Handle::from_address(p.parent.address());
        return p.parent;
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine stopped by an unknown exception");
    }
    // Marks the shared state, so a parent awaiting the routine that threw is not resumed and does
    // not see the exception.
    if (state) state->stopped = true;
}

// The inner routine starts at once, inside the outer one's resume. Sharing the state lets its
// waits reach the scheduler.
std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle outer) noexcept {
    Handle in = inner.handle;
    in.promise().state = outer.promise().state;
    in.promise().parent = outer;
    if (RoutineState* s = outer.promise().state) s->current = in;
    return in;
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    RoutineState* s = h.promise().state;
    if (!s) return;
    s->current = h;
    s->wait = std::move(wait);
    s->waitFrame = Time::frameCount();
}

WaitAwaiter NextFrame::operator co_await() const { return {RoutineWait{}}; }

// The deadline is fixed when the await begins. The slack absorbs rounding in summed frame times: a
// deadline of 1.5 is met at 1.4999995.
WaitAwaiter WaitSeconds::operator co_await() const {
    double deadline = Time::timeAsDouble() + seconds;
    return {RoutineWait{[deadline] { return Time::timeAsDouble() + 1e-6 >= deadline; }}};
}

WaitAwaiter WaitRealtime::operator co_await() const {
    double deadline = Time::clock().Now() + seconds;
    return {RoutineWait{[deadline] { return Time::clock().Now() + 1e-6 >= deadline; }}};
}

WaitUntil::Awaiter WaitUntil::operator co_await() const {
    Awaiter a;
    a.wait.ready = predicate;
    // When this first check is true, await_ready skips the suspension and the routine goes on in
    // the same frame. An empty predicate counts as true.
    a.now = !predicate || predicate();
    return a;
}

WaitUntil::Awaiter WaitWhile::operator co_await() const {
    auto p = predicate;
    return WaitUntil{[p] { return !p || !p(); }}.operator co_await();
}

bool RoutineHandle::IsRunning() const {
    auto s = state.lock();
    return s && !s->finished && !s->stopped;
}

void RoutineHandle::Stop() {
    if (auto s = state.lock()) StopState(*s);
    state.reset();
}

// The weak reference keeps the wait from prolonging the awaited state's life; an expired one
// counts as ended.
WaitUntil::Awaiter RoutineHandle::operator co_await() const {
    auto weak = state;
    return WaitUntil{[weak] {
        auto s = weak.lock();
        return !s || s->finished || s->stopped;
    }}.operator co_await();
}

RoutineHandle RoutineScheduler::Start(Component& host, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto s = std::make_shared<RoutineState>();
    s->root = h;
    s->current = h;
    s->host = host.GetObjectId();
    h.promise().state = s.get();
    // Listed before its first run, so a StopAll on the host made during that run finds it.
    states().push_back(s);
    ++hostCounts()[HostKey(s->host)];
    Resume(*s);
    return RoutineHandle(s);
}

void RoutineScheduler::StopAll(const Component& host) {
    ObjectId id = host.GetObjectId();
    if (!hostCounts().count(HostKey(id))) return;
    // By index, holding each state: destroying a frame runs destructors that may start
    // or stop routines, which changes the list.
    auto& all = states();
    for (size_t i = 0; i < all.size(); ++i) {
        std::shared_ptr<RoutineState> s = all[i];
        if (s->host == id) StopState(*s);
    }
}

void RoutineScheduler::ResumeReady() {
    int frame = Time::frameCount();
    // The copy keeps the loop valid when a resumed routine starts others; those are not in it and
    // wait for a later call.
    std::vector<std::shared_ptr<RoutineState>> snapshot = states();
    for (auto& s : snapshot) {
        if (s->finished || s->stopped || s->running) continue;
        auto* host = static_cast<Component*>(ObjectRegistry::Resolve(s->host));
        // Tested before the wait, so a predicate that uses the host is not called once the host is
        // gone or disabled.
        if (!host || !host->isActiveAndEnabled()) {
            StopState(*s);
            continue;
        }
        // A routine that suspended in frame 5 is passed over while the count is 5 and may go on
        // from frame 6.
        if (s->waitFrame >= frame) continue;
        if (s->wait.ready && !s->wait.ready()) continue;
        s->wait = {};
        Resume(*s);
    }
    auto& all = states();
    auto& counts = hostCounts();
    // The survivors keep their start order. Each dropped entry gives back the count Start added,
    // and a host with none left loses its key.
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&](const std::shared_ptr<RoutineState>& s) {
                                 if (!s->finished && !s->stopped) return false;
                                 auto it = counts.find(HostKey(s->host));
                                 if (it != counts.end() && --it->second == 0) counts.erase(it);
                                 return true;
                             }),
              all.end());
}

size_t RoutineScheduler::RunningCount() {
    size_t n = 0;
    for (auto& s : states())
        if (!s->finished && !s->stopped) ++n;
    return n;
}

void RoutineScheduler::Clear() {
    // The list is emptied first, so destructors that call back into the scheduler do not meet the
    // old entries.
    auto all = std::move(states());
    states().clear();
    hostCounts().clear();
    for (auto& s : all) StopState(*s);
}

}  // namespace engine
