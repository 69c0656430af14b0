// Routine timing driven by the manual clock, and how routines stop.
#include "core_fixture.h"

#include "engine/core/routine.h"

using namespace engine;
using coretest::CoreTest;

namespace {

// Collects what the routines report, so that a test can compare the order and the frame numbers of
// their steps in one go.
struct Host : Component {
    std::vector<std::string> events;
};

// Records the frame on which each wait ends.
Routine Waits(Host* h, WaitSeconds game, WaitRealtime real) {
    h->events.push_back("start@" + std::to_string(Time::frameCount()));
    co_await game;
    h->events.push_back("game@" + std::to_string(Time::frameCount()));
    // The real-time wait counts from the frame on which the game wait ended. From frame 4, 0.15 s
    // is not reached at frame 5 (0.1) but is at frame 6 (0.2).
    co_await real;
    h->events.push_back("real@" + std::to_string(Time::frameCount()));
}

// Ticks before it waits, so starting it gives one tick at once and each frame it survives gives
// one more. It never ends by itself, which makes it the probe for every way of stopping a routine.
Routine Forever(Host* h) {
    for (;;) {
        h->events.push_back("tick");
        co_await NextFrame{};
    }
}

}  // namespace

TEST_F(CoreTest, WaitSecondsEndsOnTheFirstFrameItsTimeHasPassed) {
    Host* h = GameObject::Create("h")->AddComponent<Host>();
    Step(0.1);  // frame 1
    // Starting runs the body at once up to its first wait, which is why the first event carries
    // frame 1 and not frame 2.
    RoutineHandle r = h->StartRoutine(Waits(h, WaitSeconds{0.3f}, WaitRealtime{0.15f}));
    EXPECT_TRUE(r.IsRunning());
    Step(0.1, 4);  // frames 2..5: game time reaches +0.3 on frame 4, then real +0.15 on frame 6
    Step(0.1, 2);
    EXPECT_EQ(h->events, (std::vector<std::string>{"start@1", "game@4", "real@6"}));
    EXPECT_FALSE(r.IsRunning());
}

TEST_F(CoreTest, TimeScaleZeroFreezesGameWaitsButNotRealtimeWaits) {
    Host* h = GameObject::Create("h")->AddComponent<Host>();
    Time::SetTimeScale(0.0f);
    // The lambda takes the host as a parameter instead of capturing it: parameters are copied into
    // the coroutine's frame, while captures stay in the lambda object and would dangle if that
    // went first.
    auto realFirst = [](Host* host) -> Routine {
        co_await WaitRealtime{0.2f};
        host->events.push_back("real@" + std::to_string(Time::frameCount()));
        co_await WaitSeconds{0.2f};
        host->events.push_back("game@" + std::to_string(Time::frameCount()));
    };
    (void)h->StartRoutine(realFirst(h));
    // The real wait ends on frame 2 (0.2 s); the game wait that follows makes no progress in the
    // eight frames left.
    Step(0.1, 10);
    EXPECT_EQ(h->events, (std::vector<std::string>{"real@2"}));
    Time::SetTimeScale(1.0f);
    // With the scale back at 1 the game wait needs its full 0.2 s, so it ends on frame 12, two
    // steps after frame 10.
    Step(0.1, 2);
    EXPECT_EQ(h->events, (std::vector<std::string>{"real@2", "game@12"}));
}

TEST_F(CoreTest, AWaitObjectCanBeAwaitedManyTimes) {
    Host* h = GameObject::Create("h")->AddComponent<Host>();
    auto repeat = [](Host* host) -> Routine {
        // One wait object serves all three rounds. Each await must measure 0.2 s from its own
        // start, giving frames 2, 4 and 6; a deadline fixed at construction would let the later
        // rounds through early.
        WaitSeconds wait{0.2f};
        for (int i = 0; i < 3; ++i) {
            co_await wait;
            host->events.push_back(std::to_string(Time::frameCount()));
        }
    };
    (void)h->StartRoutine(repeat(h));
    Step(0.1, 6);
    EXPECT_EQ(h->events, (std::vector<std::string>{"2", "4", "6"}));
}

TEST_F(CoreTest, NextFrameAndWaitUntilAndNesting) {
    Host* h = GameObject::Create("h")->AddComponent<Host>();
    bool flag = false;
    auto inner = [](Host* host) -> Routine {
        host->events.push_back("inner");
        co_await NextFrame{};
        host->events.push_back("inner done");
    };
    // This lambda captures by reference, so outer, inner and flag must all outlive the routine's
    // last step; here they are locals of the test.
    auto outer = [&](Host* host) -> Routine {
        co_await WaitUntil{[] { return true; }};  // already true: no wait at all
        host->events.push_back("f" + std::to_string(Time::frameCount()));
        // The nested routine runs at once up to its own wait. When it finishes on frame 2, the
        // outer one goes on in that same frame, without losing another.
        co_await inner(host);
        host->events.push_back("back f" + std::to_string(Time::frameCount()));
        co_await WaitUntil{[&] { return flag; }};
        host->events.push_back("flag f" + std::to_string(Time::frameCount()));
    };
    Step();
    (void)h->StartRoutine(outer(h));
    Step();
    Step();
    // The flag is still false during frame 3, so the wait is seen to hold for one frame before it
    // ends on frame 4.
    flag = true;
    Step();
    EXPECT_EQ(h->events, (std::vector<std::string>{"f1", "inner", "inner done", "back f2", "flag f4"}));
}

TEST_F(CoreTest, RoutinesStopByHandleAndWithTheirHost) {
    GameObject* go = GameObject::Create("h");
    Host* h = go->AddComponent<Host>();
    RoutineHandle a = h->StartRoutine(Forever(h));
    // Copies of a handle refer to the same routine, so stopping it through one must show in the
    // other.
    RoutineHandle copy = a;
    Step();
    h->StopRoutine(a);
    EXPECT_FALSE(copy.IsRunning());
    Step();
    EXPECT_EQ(h->events.size(), 2u);  // started, one frame

    h->events.clear();
    RoutineHandle b = h->StartRoutine(Forever(h));
    go->SetActive(false);
    EXPECT_FALSE(b.IsRunning()) << "deactivating the host stops its routines";
    go->SetActive(true);
    Step(0.1, 2);
    // The one event is the tick from the start: activating the host again does not resume a
    // stopped routine.
    EXPECT_EQ(h->events.size(), 1u);

    h->events.clear();
    RoutineHandle c = h->StartRoutine(Forever(h));
    // Disabling just the component stops its routines as well, without touching the object's
    // active state.
    h->SetEnabled(false);
    EXPECT_FALSE(c.IsRunning());
    h->SetEnabled(true);

    RoutineHandle d = h->StartRoutine(Forever(h));
    // Destroy is deferred, so the host and its routine go during the next step.
    Object::Destroy(go);
    Step();
    EXPECT_FALSE(d.IsRunning());
    // Counts the routines of all hosts, so one left behind by any of the stops above would show
    // here.
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0u);

    LogCapture log;
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    Host* offHost = off->AddComponent<Host>();
    // An inactive host cannot start a routine: the caller gets a handle that is not running, and a
    // warning is logged.
    EXPECT_FALSE(offHost->StartRoutine(Forever(offHost)).IsRunning());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Routine not started"));
}

TEST_F(CoreTest, AHostStopsItsRemainingRoutinesOnlyAfterOthersEnded) {
    auto once = []() -> Routine { co_await NextFrame{}; };
    Host* h1 = GameObject::Create("h1")->AddComponent<Host>();
    Host* h2 = GameObject::Create("h2")->AddComponent<Host>();
    // This routine ends by itself on the first frame, so h1 has one finished and one running
    // routine when it is disabled below.
    RoutineHandle ended = h1->StartRoutine(once());
    RoutineHandle first = h1->StartRoutine(Forever(h1));
    RoutineHandle other = h2->StartRoutine(Forever(h2));
    Step(0.1, 2);
    ASSERT_FALSE(ended.IsRunning());
    ASSERT_TRUE(first.IsRunning());

    h1->SetEnabled(false);
    EXPECT_FALSE(first.IsRunning());
    EXPECT_TRUE(other.IsRunning()) << "another host's routine is not touched";
    h1->SetEnabled(true);
    // After a stop the host must take new routines and stop those too, here through its
    // destruction.
    RoutineHandle again = h1->StartRoutine(Forever(h1));
    Object::Destroy(h1->gameObject());
    Object::Destroy(h2->gameObject());
    Step();
    EXPECT_FALSE(again.IsRunning());
    EXPECT_FALSE(other.IsRunning());
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0u);
}

TEST_F(CoreTest, ARoutineThatDisablesItsHostEndsAtItsNextWait) {
    Host* h = GameObject::Create("h")->AddComponent<Host>();
    auto selfStop = [](Host* host) -> Routine {
        co_await NextFrame{};
        // The routine stops itself while its body is running. A coroutine can only be left at a
        // suspension point, so the lines up to the next co_await still run and "after" is
        // recorded.
        host->gameObject()->SetActive(false);
        host->events.push_back("after");
        co_await NextFrame{};
        host->events.push_back("never");
    };
    RoutineHandle r = h->StartRoutine(selfStop(h));
    Step(0.1, 3);
    EXPECT_EQ(h->events, (std::vector<std::string>{"after"}));
    EXPECT_FALSE(r.IsRunning());
}

TEST_F(CoreTest, AnExceptionEndsOnlyItsRoutine) {
    Host* h = GameObject::Create("h")->AddComponent<Host>();
    auto thrower = []() -> Routine {
        co_await NextFrame{};
        // The exception must not leave the frame: it is logged with its message, and the routine
        // started after this one keeps running.
        throw std::runtime_error("boom");
    };
    LogCapture log;
    RoutineHandle bad = h->StartRoutine(thrower());
    RoutineHandle good = h->StartRoutine(Forever(h));
    Step(0.1, 2);
    EXPECT_FALSE(bad.IsRunning());
    EXPECT_TRUE(good.IsRunning());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
}

TEST_F(CoreTest, AwaitingAHandleWaitsForThatRoutine) {
    Host* h = GameObject::Create("h")->AddComponent<Host>();
    // 0.25 s is first passed on frame 3, at 0.3 s.
    auto shortOne = []() -> Routine { co_await WaitSeconds{0.25f}; };
    RoutineHandle first = h->StartRoutine(shortOne());
    auto waiter = [](Host* host, RoutineHandle other) -> Routine {
        co_await other;
        host->events.push_back(std::to_string(Time::frameCount()));
    };
    (void)h->StartRoutine(waiter(h, first));
    Step(0.1, 5);
    EXPECT_EQ(h->events, (std::vector<std::string>{"3"}));  // same pass: it ends first, the waiter sees it
}

// Waits whose predicates own heap state are copied into the awaiter; each copy must be
// released exactly once, and the routine must leave nothing behind.
TEST_F(CoreTest, OwningPredicatesAreReleasedWhenTheirWaitsEnd) {
    Host* h = GameObject::Create("h")->AddComponent<Host>();
    auto owned = std::make_shared<int>(0);
    std::weak_ptr<int> watch = owned;
    auto body = [](Host* host, std::shared_ptr<int> counter) -> Routine {
        // Both predicates advance the same counter. The first gives false at 1 and true at 2,
        // which ends it; the second gives true at 3, so it keeps waiting, and false at 4.
        WaitUntil first{[counter] { return ++*counter >= 2; }};
        WaitWhile second{[counter] { return ++*counter < 4; }};
        co_await first;
        co_await second;
        host->events.push_back("done");
    };
    (void)h->StartRoutine(body(h, owned));
    Step(0.02, 5);
    EXPECT_EQ(h->events, (std::vector<std::string>{"done"}));
    // Only the test's own pointer is left, so the parameter, both named waits and the copies made
    // for awaiting have all been released.
    EXPECT_EQ(owned.use_count(), 1);
    owned.reset();
    EXPECT_TRUE(watch.expired());
}
