// Frame pacing: frames are held to the display's period when nothing else holds them,
// left alone when vertical sync really waits or the run keeps its own timing, and the
// engine paces on the clock it was given. A manual clock and a sleeper that moves it stand
// in for real time, so nothing here depends on how fast the machine is.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core_fixture.h"
#include "engine/core/frame_pacer.h"

using namespace engine;

namespace {

// Sleeping moves the manual clock by exactly the time asked.
struct FakeSleeper final : FrameSleeper {
    ManualClock* clock = nullptr;
    std::vector<double> sleeps;
    explicit FakeSleeper(ManualClock* c) : clock(c) {}
    void SleepFor(double seconds) override {
        sleeps.push_back(seconds);
        clock->Advance(seconds);
    }
};

struct PacerRig {
    ManualClock clock;
    FakeSleeper sleeper{&clock};
    FramePacer pacer;
    // Runs frames whose own work (the swap included) takes `work` seconds; returns the
    // clock time those frames spanned.
    double Run(int frames, double work) {
        double start = clock.Now();
        for (int i = 0; i < frames; ++i) {
            clock.Advance(work);
            pacer.EndFrame(clock, sleeper);
        }
        return clock.Now() - start;
    }
};

constexpr double WORK = 0.001;  // a frame drawn far faster than any display refreshes

TEST(FramePacer, WithoutVSyncFramesTakeOneRefreshPeriod) {
    struct Case {
        double refreshRate;
        double expectedPeriod;
    };
    const Case cases[] = {{0, 1.0 / 60}, {60, 1.0 / 60}, {144, 1.0 / 144}, {30, 1.0 / 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refreshRate);
        PacerRig rig;
        rig.pacer.SetEnabled(true);
        rig.pacer.SetDisplayTiming({c.refreshRate, false});
        rig.Run(1, WORK);  // sets the rhythm
        double span = rig.Run(100, WORK);
        EXPECT_NEAR(span, 100 * c.expectedPeriod, 1e-9);
        EXPECT_DOUBLE_EQ(rig.pacer.PacedPeriod(), c.expectedPeriod);
        ASSERT_EQ(rig.sleeper.sleeps.size(), 100u);
        EXPECT_NEAR(rig.sleeper.sleeps.back(), c.expectedPeriod - WORK, 1e-9);
    }
}

TEST(FramePacer, EffectiveVSyncIsNotPacedAgain) {
    PacerRig rig;
    rig.pacer.SetEnabled(true);
    rig.pacer.SetDisplayTiming({60, true});
    // The swap waits for the display: every frame takes a whole refresh on its own.
    rig.Run(200, 1.0 / 60);
    EXPECT_TRUE(rig.pacer.vsyncEffective());
    EXPECT_TRUE(rig.sleeper.sleeps.empty());
    EXPECT_EQ(rig.pacer.PacedPeriod(), 0);
}

TEST(FramePacer, VSyncThatDoesNotWaitIsPacedOnceMeasured) {
    PacerRig rig;
    rig.pacer.SetEnabled(true);
    rig.pacer.SetDisplayTiming({60, true});  // asked for, but the display ignores it
    rig.Run(FramePacer::VSYNC_SAMPLE_FRAMES + 1, WORK);
    EXPECT_FALSE(rig.pacer.vsyncEffective());
    rig.sleeper.sleeps.clear();
    EXPECT_NEAR(rig.Run(60, WORK), 1.0, 1e-9);
    EXPECT_EQ(rig.sleeper.sleeps.size(), 60u);

    // Turning vertical sync off and on again measures afresh: no pacing until the frames
    // have shown again that the swap does not wait.
    rig.pacer.SetDisplayTiming({60, false});
    rig.pacer.SetDisplayTiming({60, true});
    EXPECT_TRUE(rig.pacer.vsyncEffective());
    rig.sleeper.sleeps.clear();
    rig.Run(FramePacer::VSYNC_SAMPLE_FRAMES - 1, WORK);
    EXPECT_TRUE(rig.sleeper.sleeps.empty());
}

TEST(FramePacer, RunsThatKeepTheirOwnTimingNeverSleep) {
    // Off (headless, --frames, replays) or uncapped: whatever the display says.
    struct Case {
        bool enabled;
        double cap;
        DisplayTiming display;
    };
    const Case cases[] = {{false, 0, {60, false}}, {false, 0, {0, false}}, {false, 30, {60, true}},
                          {true, -1, {60, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << " cap " << c.cap);
        PacerRig rig;
        rig.pacer.SetEnabled(c.enabled);
        rig.pacer.SetFrameRateCap(c.cap);
        rig.pacer.SetDisplayTiming(c.display);
        EXPECT_NEAR(rig.Run(50, WORK), 50 * WORK, 1e-9);
        EXPECT_TRUE(rig.sleeper.sleeps.empty());
    }
}

TEST(FramePacer, AnExplicitCapBelowTheDisplayHoldsEvenWithVSync) {
    PacerRig rig;
    rig.pacer.SetEnabled(true);
    rig.pacer.SetFrameRateCap(30);
    rig.pacer.SetDisplayTiming({60, true});
    rig.Run(1, 1.0 / 60);
    EXPECT_NEAR(rig.Run(30, 1.0 / 60), 1.0, 1e-9);
    // A cap above what vertical sync gives changes nothing.
    rig.pacer.SetFrameRateCap(120);
    rig.sleeper.sleeps.clear();
    rig.Run(30, 1.0 / 60);
    EXPECT_TRUE(rig.sleeper.sleeps.empty());
}

TEST(FramePacer, AStallStartsANewRhythmInsteadOfABurst) {
    PacerRig rig;
    rig.pacer.SetEnabled(true);
    rig.pacer.SetDisplayTiming({60, false});
    rig.Run(10, WORK);
    rig.Run(1, 0.5);  // a slow load
    rig.sleeper.sleeps.clear();
    // Every frame after the stall still takes its whole period.
    EXPECT_NEAR(rig.Run(10, WORK), 10.0 / 60, 1e-9);
    EXPECT_EQ(rig.sleeper.sleeps.size(), 10u);
    // A frame a little late is made up by the next, so the average rate holds.
    rig.Run(1, 1.5 / 60);
    EXPECT_NEAR(rig.Run(1, WORK), 0.5 / 60, 1e-9);
}

// The presenting system the engine asks for the display's timing.
struct FakeDisplay final : EngineSystem {
    DisplayTiming timing;
    bool GetDisplayTiming(DisplayTiming& out) override {
        out = timing;
        return true;
    }
};

class EnginePacing : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        display = &engine->AddSystem<FakeDisplay>();
        display->timing = {120, false};
        auto s = std::make_unique<FakeSleeper>(clock);
        sleeper = s.get();
        engine->SetFrameSleeper(std::move(s));
    }
    FakeDisplay* display = nullptr;
    FakeSleeper* sleeper = nullptr;
};

TEST_F(EnginePacing, OffByDefault) {
    Step(WORK, 20);
    EXPECT_TRUE(sleeper->sleeps.empty());
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), static_cast<float>(WORK));
}

TEST_F(EnginePacing, FramesFollowTheDisplayOnTheEnginesClock) {
    engine->SetFramePacing(true);
    Step(WORK, 20);
    // The sleep happened on the frame's own clock, so game time sees whole periods.
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 120);
    EXPECT_EQ(sleeper->sleeps.size(), 19u);
    EXPECT_DOUBLE_EQ(engine->framePacer().displayTiming().refreshRate, 120);

    engine->SetFrameRateCap(-1);
    sleeper->sleeps.clear();
    Step(WORK, 5);
    EXPECT_TRUE(sleeper->sleeps.empty());
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), static_cast<float>(WORK));
}

}  // namespace
