// HoldRepeatInput: a press acts once at once, a hold repeats after HOLD_TIME at most once
// per frame and no faster than timePerInput, and letting go starts the delay again.
#include <gtest/gtest.h>

#include <vector>

#include "../player/input_fixture.h"
#include "game/painting/hold_repeat_input.h"

namespace {

using game::HoldRepeatInput;

// A key scripted frame by frame: down on `pressFrame`, held until `releaseFrame`.
struct ScriptedKey {
    int frame = 0;
    int pressFrame = 0;
    int releaseFrame = 1 << 30;
    bool Pressed() const { return frame == pressFrame; }
    bool Held() const { return frame >= pressFrame && frame < releaseFrame; }
};

// Runs `frames` frames of `dt` seconds with a clock that starts at `startTime`; returns
// the frame numbers on which the action ran.
std::vector<int> RunFrames(ScriptedKey& key, float timePerInput, float dt, int frames, float startTime = 10) {
    std::vector<int> acted;
    HoldRepeatInput input([&key] { return key.Pressed(); }, [&key] { return key.Held(); },
                          [&] { acted.push_back(key.frame); }, timePerInput);
    float now = startTime;
    for (key.frame = 0; key.frame < frames; ++key.frame) {
        now += dt;
        input.Step(dt, now);
    }
    return acted;
}

TEST(HoldRepeatInput, RepeatTimingOverFrames) {
    struct Case {
        const char* name;
        float timePerInput;
        float dt;
        int releaseFrame;
        int frames;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        // 0.1 s frames: held 0.5 s after frame 4, so the repeats start there, then every
        // frame because each frame is longer than 0.05 s.
        {"slow frames repeat every frame", 0.05f, 0.1f, 1 << 30, 8, {0, 4, 5, 6, 7}},
        // 0.02 s frames: holdTime passes 0.45 on frame 22 (0.46 s); from then on a repeat
        // needs more than 0.05 s since the last, i.e. every third frame (0.06 s).
        {"fast frames repeat on the clock", 0.05f, 0.02f, 1 << 30, 30, {0, 22, 25, 28}},
        // Released before the delay: one action only.
        {"a tap acts once", 0.05f, 0.02f, 10, 40, {0}},
        // Held 0.44 s: still inside the delay.
        {"just under the delay", 0.05f, 0.11f, 1 << 30, 4, {0}},
    };
    for (const auto& c : cases) {
        ScriptedKey key;
        key.releaseFrame = c.releaseFrame;
        EXPECT_EQ(RunFrames(key, c.timePerInput, c.dt, c.frames), c.expected) << c.name;
    }
}

TEST(HoldRepeatInput, ReleaseRestartsTheDelay) {
    float now = 5;
    int count = 0;
    bool held = false;
    bool pressed = false;
    HoldRepeatInput input([&] { return pressed; }, [&] { return held; }, [&] { ++count; }, 0.05f);
    auto frame = [&](float dt) {
        now += dt;
        input.Step(dt, now);
        pressed = false;
    };
    pressed = held = true;
    for (int i = 0; i < 6; ++i) frame(0.1f);  // 0.6 s held: press + repeats
    const int afterFirstHold = count;
    EXPECT_GT(afterFirstHold, 1);
    held = false;
    frame(0.1f);
    EXPECT_EQ(input.holdTime, 0);
    pressed = held = true;
    frame(0.1f);
    frame(0.1f);
    // A fresh press acts once; the 0.45 s delay runs again before any repeat.
    EXPECT_EQ(count, afterFirstHold + 1);
}

using HoldRepeatBindingTest = inputtest::InputFixture;

// Through a real binding and the engine's frame clock: pressing M acts on the frame it
// goes down and, held, again only after the delay.
TEST_F(HoldRepeatBindingTest, BindingDrivesPressAndHold) {
    int count = 0;
    HoldRepeatInput input(game::InputUtil::RotateCanvasClockwise, [&] { ++count; }, 0.05f);
    auto frame = [&](std::initializer_list<engine::InputEvent> events) {
        Frame(events, 0.1);
        input.Update();
    };
    frame({});
    frame({engine::InputEvent::KeyDown(engine::Key::M)});
    EXPECT_EQ(count, 1);
    frame({});
    frame({});
    frame({});
    EXPECT_EQ(count, 1);  // 0.4 s held
    frame({});
    EXPECT_EQ(count, 2);  // 0.5 s held
    frame({engine::InputEvent::KeyUp(engine::Key::M)});
    frame({});
    EXPECT_EQ(count, 2);
}

}  // namespace
