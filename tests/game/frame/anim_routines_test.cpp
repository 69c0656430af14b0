// Animation routines: progress from 0 to exactly 1, clocks, stopping, transforms.
#include "frame_fixture.h"

#include "engine/core/audio_clock.h"
#include "game/frame/anim_routines.h"
#include "game/frame/dsp_time_estimator.h"
#include "game/frame/frame_timer.h"
#include "game/frame/wait_util.h"

using namespace engine;
using frametest::FrameTest;
using game::AnimRoutines;

namespace {
// Steps the clock by hand and checks what routines and timing helpers report frame by frame. A
// bare component hosts each animation, its callbacks record progress and completion, and the
// host's active state decides whether the routine lives on. A routine reports 0 when created and
// then advances by frame time, so the length of the frame it starts in matters to the expected
// numbers. The wait cache, audio clock and frame budget are reached through static calls and are
// checked without a host.
struct Host : Component {};
}  // namespace

TEST_F(FrameTest, ProgressStartsAtZeroBeforeReturningAndEndsAtExactlyOne) {
    Host* h = GameObject::Create("h")->AddComponent<Host>();
    // Runs a frame first, so that the routine starts in a frame with a time step of its own; its
    // first advance uses that step.
    Step();
    std::vector<float> seen;
    bool completed = false;
    RoutineHandle r = AnimRoutines::CreateWorldAnimRoutine(
        *h, 0.25f, [&](float p) { seen.push_back(p); },
        [&] {
            completed = true;
            // Checked inside the completion callback to prove the order: the final progress of 1
            // is reported before completion.
            EXPECT_EQ(seen.back(), 1.0f);
        });
    ASSERT_EQ(seen, (std::vector<float>{0.0f}));
    // The starting frame's 0.1 counts: 0.4, 0.8, then 1.2 > 1 gives exactly 1.
    Step(0.1, 3);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_NEAR(seen[1], 0.4f, 1e-5);
    EXPECT_NEAR(seen[2], 0.8f, 1e-5);
    EXPECT_EQ(seen[3], 1.0f);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(r.IsRunning());
    for (float p : seen) EXPECT_LE(p, 1.0f);
}

TEST_F(FrameTest, ZeroDurationEndsOnTheNextFrame) {
    Host* h = GameObject::Create("h")->AddComponent<Host>();
    std::vector<float> seen;
    int done = 0;
    (void)AnimRoutines::CreateWorldAnimRoutine(*h, 0.0f, [&](float p) { seen.push_back(p); }, [&] { ++done; });
    Step();
    // With no duration to divide by, progress still goes from 0 straight to 1, with no value in
    // between.
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(done, 1);
}

TEST_F(FrameTest, UIRoutinesRunAtTimeScaleZeroWorldRoutinesDoNot) {
    Host* h = GameObject::Create("h")->AddComponent<Host>();
    Time::SetTimeScale(0.0f);
    Step(0.25);
    // Starting at -1 separates a callback that never ran from one that reported 0.
    float ui = -1, world = -1;
    (void)AnimRoutines::CreateUIAnimRoutine(*h, 1.0f, [&](float p) { ui = p; });
    (void)AnimRoutines::CreateWorldAnimRoutine(*h, 1.0f, [&](float p) { world = p; });
    Step(0.25);  // sees the starting frame's 0.25 of real time
    EXPECT_NEAR(ui, 0.25f, 1e-5);
    EXPECT_EQ(world, 0.0f);
    // Real time now adds up to 0.25 + 3 * 0.25 = 1, the full duration, while scaled time has not
    // moved.
    Step(0.25, 3);
    EXPECT_EQ(ui, 1.0f);
    EXPECT_EQ(world, 0.0f);
}

TEST_F(FrameTest, EnsureRoutineStoppedLeavesOnlyTheSecondAnimation) {
    Host* h = GameObject::Create("h")->AddComponent<Host>();
    int firstDone = 0, secondDone = 0;
    float value = 0;
    RoutineHandle handle = AnimRoutines::CreateWorldAnimRoutine(*h, 0.3f, [&](float p) { value = p; }, [&] { ++firstDone; });
    Step();
    AnimRoutines::EnsureRoutineStopped(*h, handle);
    EXPECT_FALSE(handle.IsRunning());
    AnimRoutines::EnsureRoutineStopped(*h, handle);  // empty: nothing happens
    // The negated value shows which animation wrote last: the first would end at 1, this one ends
    // at -1.
    handle = AnimRoutines::CreateWorldAnimRoutine(*h, 0.3f, [&](float p) { value = -p; }, [&] { ++secondDone; });
    Step(0.1, 5);
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);
    EXPECT_EQ(value, -1.0f);
}

TEST_F(FrameTest, DeactivatingTheHostEndsTheAnimationWithoutCompletion) {
    Host* h = GameObject::Create("h")->AddComponent<Host>();
    int done = 0;
    (void)AnimRoutines::CreateUIAnimRoutine(*h, 0.3f, [](float) {}, [&] { ++done; });
    Step();
    h->gameObject()->SetActive(false);
    // Switching the host back on does not resume the routine. The 0.5 s that follow would be ample
    // for the 0.3 s animation to complete.
    h->gameObject()->SetActive(true);
    Step(0.1, 5);
    EXPECT_EQ(done, 0);
}

TEST_F(FrameTest, AnimateTransformGlidesToTheEndPoseInPointEightSeconds) {
    Host* h = GameObject::Create("h")->AddComponent<Host>();
    Transform* cam = GameObject::Create("cam")->transform();
    bool done = false;
    Quaternion end = Quaternion::Euler(0, 90, 0);
    Step(0.2);
    AnimRoutines::AnimateTransform(*h, *cam, {0, 0, 0}, Quaternion::Identity(), {0, 0, 4}, end, [&] { done = true; });
    Step(0.2);  // progress 0.25 -> eased 0.146
    // Cosine easing: a quarter of the time covers about 0.146 of the way, so z is near 4 * 0.146 =
    // 0.59.
    EXPECT_NEAR(cam->position().z, 4.0f * 0.5f * (1.0f - std::cos(3.14159265f * 0.25f)), 1e-3);
    // Progress is now 0.75, so completion must still be pending.
    Step(0.2, 2);
    EXPECT_FALSE(done);
    // The first step reaches 1.0; the second leaves room for a sum that lands on or just below 1.
    Step(0.2, 2);
    EXPECT_TRUE(done);
    EXPECT_NEAR(cam->position().z, 4.0f, 1e-5);
    EXPECT_NEAR(Quaternion::Angle(cam->rotation(), end), 0.0f, 0.05f);
}

TEST_F(FrameTest, WaitUtilCachesOneWaitPerLength) {
    const WaitSeconds& a = game::WaitUtil::GetWait(0.5f);
    const WaitSeconds& b = game::WaitUtil::GetWait(0.5f);
    // Compares addresses, not values: both calls must return the same cached object.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.seconds, 0.5f);
    // Counted relative to what the cache already holds, so only the new length 0.25 may add an
    // entry.
    size_t n = game::WaitUtil::CachedCount();
    (void)game::WaitUtil::GetWait(0.25f);
    EXPECT_EQ(game::WaitUtil::CachedCount(), n + 1);
}

TEST_F(FrameTest, DspEstimateFillsInBetweenAudioClockSteps) {
    double audio = 0.0;
    AudioClock::SetProvider([&] { return audio; });
    auto* est = game::DspTimeEstimator::Instance();
    audio = 1.0;
    Step(0.01);
    EXPECT_DOUBLE_EQ(est->DspTime(), 1.0);
    Step(0.01, 2);  // the clock has not moved: the estimate runs on by real time
    EXPECT_NEAR(est->DspTime(), 1.02, 1e-6);
    audio = 1.0213;
    Step(0.01);
    // A new reading from the clock replaces the estimate outright; running on by real time would
    // have given 1.03.
    EXPECT_DOUBLE_EQ(est->DspTime(), 1.0213);
    // The provider refers to the local `audio`, so it has to be removed before the test returns.
    AudioClock::SetProvider({});
}

TEST_F(FrameTest, FrameTimerBudgetIsSevenMilliseconds) {
    EXPECT_FALSE(game::FrameTimer::AtEndOfFrame()) << "no timer alive";
    GameObject::Create("timer")->AddComponent<game::FrameTimer>();
    // The clock's period is num / den seconds per tick, so den / num / 1000 is ticks per
    // millisecond. A nanosecond clock gives 1,000,000, and a budget of 7,000,000 ticks.
    double ticksPerMs = double(std::chrono::steady_clock::period::den) / std::chrono::steady_clock::period::num / 1000.0;
    EXPECT_NEAR(double(game::FrameTimer::tickBudget), 7 * ticksPerMs, ticksPerMs * 0.01);
    Step();
    EXPECT_FALSE(game::FrameTimer::AtEndOfFrame());
}
