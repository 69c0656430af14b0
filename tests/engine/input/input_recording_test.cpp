// Input recordings: the text format, a record-save-load-replay round trip that
// reproduces the input state exactly, the replay inside the engine's frame, and
// clear errors for broken files.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_recording.h"
#include "engine/input/input_system.h"

using namespace engine;

namespace {

// What a frame of input looks like to the game, for comparing a run with its replay.
struct Snapshot {
    bool wDown, wHeld, wUp, leftDown;
    Vector2 mouse, delta, scroll;
    float pen;
    std::vector<std::pair<int, Vector2>> touches;
    float stick;
    std::string text;
    bool operator==(const Snapshot&) const = default;
};

// Input is shared state, so this has to run after the frame's events are applied and before the
// next BeginFrame. The initialiser follows the field order of Snapshot: the bools would swap
// silently if one of them moved. Touches are left empty there and filled in below.
Snapshot Take() {
    Snapshot s{Input::GetKeyDown(Key::W), Input::GetKey(Key::W), Input::GetKeyUp(Key::W),
               Input::GetMouseButtonDown(MouseButton::Left), Input::MousePosition(), Input::MouseDelta(),
               Input::MouseScroll(), Input::Pen().pressure, {}, Input::GetGamepadAxis(GamepadAxis::LeftX),
               Input::TextThisFrame()};
    for (const auto& t : Input::Touches()) s.touches.push_back({t.touchId, t.position});
    return s;
}

// A scripted session: frame index -> events.
std::vector<std::vector<InputEvent>> Script() {
    std::vector<std::vector<InputEvent>> frames(8);
    // A float such as -1/3 has no exact short decimal, and Snapshot compares floats for equality,
    // so the text format must write enough digits to read back the same value.
    frames[0] = {InputEvent::KeyDown(Key::W), InputEvent::MouseMove({10.1f, 20.7f}, {0.3f, -1.0f / 3})};
    frames[1] = {InputEvent::KeyDown(Key::W, true), InputEvent::Text("é\"x")};
    frames[2] = {InputEvent::MouseDown(MouseButton::Left), InputEvent::Wheel({0, -2.5f})};
    frames[3] = {InputEvent::TouchDown(99, {300, 400}), InputEvent::PenState({5, 6}, 0.123456789f, true)};
    frames[4] = {InputEvent::TouchMove(99, {310, 390}), InputEvent::Added(InputDeviceKind::Gamepad, "Pad", "X \"1\""),
                 InputEvent::GamepadAxisValue(GamepadAxis::LeftX, -0.75f)};
    frames[5] = {InputEvent::TouchUp(99, {310, 390}), InputEvent::KeyUp(Key::W)};
    // frame 6 empty
    frames[7] = {InputEvent::Editing("かな", 1, 1)};
    return frames;
}

class InputRecordingTest : public ::testing::Test {
protected:
    // Input outlives a test, so a key held or a device added in one would leak into the next.
    // Resetting on both sides also covers tests outside this fixture.
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

TEST_F(InputRecordingTest, RecordSaveLoadReplayReproducesEveryFrame) {
    auto script = Script();
    std::vector<Snapshot> live;
    InputRecorder recorder;
    double t = 0;
    for (size_t f = 0; f < script.size(); ++f) {
        Input::BeginFrame(t += 0.05);
        // Started after frame 0's BeginFrame and before its events, so frame 0 of the script is
        // frame 0 of the recording.
        if (f == 0) recorder.Start(0.05);
        // The recorder isn't handed these; it has to pick them up as Input applies them.
        for (const auto& e : script[f]) Input::Apply(e);
        live.push_back(Take());
    }
    InputRecording recorded = recorder.Stop();
    EXPECT_EQ(recorded.FrameCount(), script.size());

    auto file = std::filesystem::path(::testing::TempDir()) / "round_trip.rec";
    ASSERT_TRUE(recorded.Save(file));
    std::string error;
    auto loaded = InputRecording::Load(file, &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->ToText(), recorded.ToText());
    EXPECT_DOUBLE_EQ(loaded->step, 0.05);

    // The live run left a gamepad and other state behind. Without a reset the replay would start
    // from there and the comparison would prove less.
    Input::Reset();
    InputReplayer replayer(*loaded);
    t = 0;
    for (size_t f = 0; f < script.size(); ++f) {
        // Checked before each frame and, the other way round, after the loop, this pins the length
        // to exactly 8 frames, including the empty frame 6.
        ASSERT_FALSE(replayer.Finished());
        Input::BeginFrame(t += 0.05);
        replayer.ApplyNextFrame();
        EXPECT_EQ(Take(), live[f]) << "frame " << f;
    }
    EXPECT_TRUE(replayer.Finished());
    ASSERT_NE(Input::FindDevice(Input::FirstDevice(InputDeviceKind::Gamepad)->id), nullptr);
    EXPECT_EQ(Input::FirstDevice(InputDeviceKind::Gamepad)->name, "Pad");
    EXPECT_EQ(Input::FirstDevice(InputDeviceKind::Gamepad)->product, "X \"1\"");
}

TEST_F(InputRecordingTest, HandWrittenFileAddressesDevicesAndEndsOnTime) {
    const char* text =
        "overpaint-input 1\n"
        "# walk forward for two frames\n"
        "screen 800 600\n"
        "frame 0\n"
        "key down W\n"
        "device add Gamepad Left\n"
        "device add Gamepad Right\n"
        "@Right gamepad down start\n"
        "frame 2\n"
        "key up W\n"
        "end 4\n";
    std::string error;
    auto recording = InputRecording::Parse(text, &error);
    ASSERT_TRUE(recording) << error;
    EXPECT_EQ(recording->FrameCount(), 4u);
    EXPECT_EQ(recording->screen, Vector2Int(800, 600));

    InputReplayer replayer(*recording);
    std::vector<bool> held;
    // Frames 1 and 3 aren't in the file but still pass as frames: W goes down in 0 and up in 2,
    // and "end 4" is a count, so frame 3 is the last.
    while (!replayer.Finished()) {
        Input::BeginFrame(0);
        replayer.ApplyNextFrame();
        held.push_back(Input::GetKey(Key::W));
        if (held.size() == 1) {
            const InputDevice* left = Input::FirstDevice(InputDeviceKind::Gamepad);
            ASSERT_NE(left, nullptr);
            EXPECT_EQ(left->name, "Left");
            EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::Start, left->id));
            // Right is added straight after Left and is expected to have the next id. "@Right"
            // must reach only that one, though Left is the first gamepad.
            EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::Start, left->id + 1));
        }
    }
    EXPECT_EQ(held, (std::vector<bool>{true, true, false, false}));
}

TEST_F(InputRecordingTest, BrokenFilesAreRefusedWithTheLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "line 1: not an input recording"},
        {"hello\n", "line 1: not an input recording"},
        {"overpaint-input 7\n", "unsupported version"},
        {"overpaint-input 1\nkey down W\n", "line 2: an event before the first frame"},
        {"overpaint-input 1\nframe 0\nkey down Flower\n", "line 3: unknown key \"Flower\""},
        {"overpaint-input 1\nframe 3\nframe 1\n", "line 3: frame numbers must not decrease"},
        {"overpaint-input 1\nframe 0\nmouse move 1 2 x 4\n", "line 3: expected a number"},
        {"overpaint-input 1\nframe 0\ntext \"open\n", "line 3: unterminated string"},
        {"overpaint-input 1\nframe 0\ntouch down 1 2\n", "line 3: too few values"},
        {"overpaint-input 1\nframe 5\nkey down W\nend 5\n", "events after the end frame"},
        {"overpaint-input 1\nframe 0\nsing loudly\n", "line 3: unknown statement \"sing\""},
        {"overpaint-input 1\nframe 0\nkey down W W\n", "line 3: too many values"},
        {"overpaint-input 1\nframe 0\n@Pad\n", "line 3: a device name needs an event"},
        // Names the writer could not write back, so a saved replay would lose the device.
        {"overpaint-input 1\nframe 6\ndevice add Gamepad P\"\n", "line 3: a device name may not hold"},
        {"overpaint-input 1\nframe 0\ndevice add Gamepad \"Pad\"\n", "line 3: a device name may not hold"},
        {"overpaint-input 1\nframe 0\ndevice add Gamepad @Pad\n", "line 3: a device name may not hold"},
        {"overpaint-input 1\nframe 0\nediting \"\" 4294967295 0\n", "line 3: editing position out of range"},
        {"overpaint-input 1\nframe 0\nediting \"a\" 0 nan\n", "line 3: editing position out of range"},
    };
    // Each message only has to appear somewhere in the error. In the "end 5" row the file has
    // frames 0 to 4, so an event in frame 5 comes too late; in the first "editing" row 4294967295
    // is more than a signed 32-bit int can hold.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(InputRecording::Parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
    std::string error;
    EXPECT_FALSE(InputRecording::Load("/nonexistent/dir/file.rec", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST_F(InputRecordingTest, EngineReplayDropsLiveInputAndQuitsAtTheEnd) {
    Engine eng;
    auto& clock = Time::UseClock<ManualClock>();
    auto& system = eng.AddSystem<InputSystem>();
    auto recording = InputRecording::Parse("overpaint-input 1\nframe 1\nkey down E\nend 3\n");
    ASSERT_TRUE(recording);
    // The true asks the engine to quit once the recording is used up, which is what ends the loop
    // below.
    system.StartReplay(*recording, true);

    // This waits in SDL's queue when the first frame runs, as a real key press would; the replay
    // has to keep it from reaching Input.
    SDL_Event live{};
    live.type = SDL_KEYDOWN;
    live.key.keysym.scancode = SDL_SCANCODE_Q;
    SDL_PushEvent(&live);
    std::vector<bool> eDown;
    int frames = 0;
    // The cap of 10 keeps the test from hanging if the quit never comes; 3 frames are expected
    // from "end 3".
    while (!eng.quitRequested() && frames < 10) {
        clock.Advance(0.02);
        eng.RunFrame();
        ++frames;
        eDown.push_back(Input::GetKeyDown(Key::E));
        EXPECT_FALSE(Input::GetKey(Key::Q));
    }
    EXPECT_EQ(frames, 3);
    // E is never released, so the last frame is false only because GetKeyDown reports a press just
    // in the frame it happens.
    EXPECT_EQ(eDown, (std::vector<bool>{false, true, false}));
}

}  // namespace

namespace {

TEST_F(InputRecordingTest, SystemRecordsLiveEventsFromTheNextFrameAndReplaysThemOnTheSameFrames) {
    auto file = std::filesystem::path(::testing::TempDir()) / "system.rec";
    std::vector<bool> live;
    {
        Engine eng;
        auto& clock = Time::UseClock<ManualClock>();
        auto& system = eng.AddSystem<InputSystem>();
        system.StartRecording(0.02, file);
        for (int f = 0; f < 4; ++f) {
            if (f == 1 || f == 2) {
                SDL_Event e{};
                e.type = f == 1 ? SDL_KEYDOWN : SDL_KEYUP;
                e.key.keysym.scancode = SDL_SCANCODE_SPACE;
                // Queued before RunFrame, so the press shows in frame 1 and the release in frame
                // 2. SDL copies the event, so the local one may go.
                SDL_PushEvent(&e);
            }
            clock.Advance(0.02);
            eng.RunFrame();
            live.push_back(Input::GetKey(Key::Space));
        }
    }  // shutting down writes the file
    auto recording = InputRecording::Load(file);
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->FrameCount(), 4u);

    Engine eng;
    auto& clock = Time::UseClock<ManualClock>();
    eng.AddSystem<InputSystem>().StartReplay(*recording, true);
    std::vector<bool> replayed;
    while (!eng.quitRequested()) {
        clock.Advance(0.02);
        eng.RunFrame();
        replayed.push_back(Input::GetKey(Key::Space));
    }
    // The live run is checked against fixed values first, since two runs that both missed the key
    // would also be equal.
    EXPECT_EQ(live, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(replayed, live);
}

}  // namespace

namespace {

TEST_F(InputRecordingTest, RecordedFrameTimesComeBackInTheReplay) {
    // Uneven steps, so a replay that used one fixed step could not pass.
    const double deltas[] = {0.05, 0.01, 0.033, 0.02, 0.1};
    std::vector<float> live;
    InputRecording recording;
    {
        Engine eng;
        auto& clock = Time::UseClock<ManualClock>();
        auto& system = eng.AddSystem<InputSystem>();
        system.StartRecording();
        for (double d : deltas) {
            clock.Advance(d);
            eng.RunFrame();
            live.push_back(Time::unscaledDeltaTime());
        }
        recording = system.StopRecording();
    }
    std::string error;
    // Passing through text means each step must survive being written and read, as it would from a
    // saved file.
    auto loaded = InputRecording::Parse(recording.ToText(), &error);
    ASSERT_TRUE(loaded) << error;

    // What the game program does: the clock moves by each frame's recorded step.
    Engine eng;
    auto& clock = Time::UseClock<ManualClock>();
    auto& system = eng.AddSystem<InputSystem>();
    system.StartReplay(*loaded, true);
    std::vector<float> replayed;
    while (!eng.quitRequested()) {
        // Asked before RunFrame, which uses up the frame: the clock must have moved by that
        // frame's step when RunFrame measures it. Swapping the two would pair steps with the wrong
        // frames.
        clock.Advance(system.NextReplayDelta());
        eng.RunFrame();
        replayed.push_back(Time::unscaledDeltaTime());
    }
    // Compared as exact floats, so even a small rounding difference in one step would fail.
    EXPECT_EQ(replayed, live);
}

}  // namespace
