// The engine's input state fed with synthetic events: edges per frame, per-frame
// movements, notifications, control paths, touches and taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"

using namespace engine;

namespace {

// Feeds the shared static Input state by hand: a test opens a frame, applies or queues synthetic
// events, and reads the outcome straight back through Input's queries. Edges, movements and text
// belong to the frame opened by the latest BeginFrame, so the order of Frame and Apply calls is
// part of what is tested. Levels such as a held key or the mouse position carry over from frame to
// frame. Since Input is global, the fixture resets it around each test so that devices,
// subscriptions and touches do not leak between tests.
class InputStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        Input::SetScreenSize(1000, 600);
    }
    void TearDown() override { Input::Reset(); }
    // Starts the next input frame, `dt` seconds after the previous one.
    void Frame(double dt = 1.0 / 60) {
        // BeginFrame takes an absolute time, so the steps are summed here: two default calls pass
        // 1/60 and then 2/60. A negative `dt` would make time run backwards.
        time += dt;
        Input::BeginFrame(time);
    }
    double time = 0;
};

TEST_F(InputStateTest, KeyEdgesLastOneFrameAndHoldLastsUntilRelease) {
    Frame();
    Input::Apply(InputEvent::KeyDown(Key::E));
    EXPECT_TRUE(Input::GetKey(Key::E));
    EXPECT_TRUE(Input::GetKeyDown(Key::E));
    EXPECT_FALSE(Input::GetKeyUp(Key::E));

    // The new frame ends the press edge but not the hold. The repeat is applied afterwards, so a
    // false GetKeyDown shows that it did not raise the edge again.
    Frame();
    Input::Apply(InputEvent::KeyDown(Key::E, true));  // auto-repeat: no new press edge
    EXPECT_TRUE(Input::GetKey(Key::E));
    EXPECT_FALSE(Input::GetKeyDown(Key::E));

    Frame();
    Input::Apply(InputEvent::KeyUp(Key::E));
    EXPECT_FALSE(Input::GetKey(Key::E));
    EXPECT_TRUE(Input::GetKeyUp(Key::E));

    // Nothing is applied in this frame, so it is the frame start alone that clears the release
    // edge.
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(Key::E));
    EXPECT_FALSE(Input::GetKey(Key::E));
}

TEST_F(InputStateTest, PressAndReleaseWithinOneFrameShowsBothEdgesButNoHold) {
    Frame();
    // Level and edges are kept apart. The key ends up released, yet both edges stay readable until
    // the next frame, so code polling once per frame does not miss a very quick press.
    Input::Apply(InputEvent::KeyDown(Key::Space));
    Input::Apply(InputEvent::KeyUp(Key::Space));
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    EXPECT_FALSE(Input::GetKey(Key::Space));
}

TEST_F(InputStateTest, QueuedEventsLandInTheNextFrame) {
    Frame();
    // Queue holds the event back until the next BeginFrame, whereas Apply changes the state at
    // once. The button therefore still reads as up here.
    Input::Queue(InputEvent::MouseDown(MouseButton::Right));
    EXPECT_FALSE(Input::GetMouseButton(MouseButton::Right));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(MouseButton::Right));
    // A queued event also joins the event list of the frame it lands in, not of the frame it was
    // queued in.
    ASSERT_EQ(Input::EventsThisFrame().size(), 1u);
    EXPECT_EQ(Input::EventsThisFrame()[0].type, InputEventType::MouseButtonDown);
}

TEST_F(InputStateTest, MouseMovementAndScrollAreSummedPerFrameThenCleared) {
    Frame();
    // A move carries an absolute position and a relative step. The last position wins, while the
    // steps add up: 3 + 4 = 7 and -1 - 1 = -2. Wheel steps add up in the same way, 1 + 2 = 3.
    Input::Apply(InputEvent::MouseMove({100, 200}, {3, -1}));
    Input::Apply(InputEvent::MouseMove({104, 199}, {4, -1}));
    Input::Apply(InputEvent::Wheel({0, 1}));
    Input::Apply(InputEvent::Wheel({0, 2}));
    EXPECT_EQ(Input::MousePosition(), Vector2(104, 199));
    EXPECT_EQ(Input::MouseDelta(), Vector2(7, -2));
    EXPECT_EQ(Input::MouseScroll(), Vector2(0, 3));
    // The position is a level and survives the frame change; delta and scroll are sums for one
    // frame and start again from zero.
    Frame();
    EXPECT_EQ(Input::MousePosition(), Vector2(104, 199));
    EXPECT_EQ(Input::MouseDelta(), Vector2());
    EXPECT_EQ(Input::MouseScroll(), Vector2());
}

TEST_F(InputStateTest, ResetMouseReleasesButtonsWithoutAReleaseEdge) {
    Frame();
    Input::Apply(InputEvent::MouseDown(MouseButton::Left));
    Frame();
    // The hold is dropped silently, so code that acts on a button release is not triggered by the
    // reset.
    Input::ResetMouse();
    EXPECT_FALSE(Input::GetMouseButton(MouseButton::Left));
    EXPECT_FALSE(Input::GetMouseButtonUp(MouseButton::Left));
    // A later real release of the already released button changes nothing.
    Input::Apply(InputEvent::MouseUp(MouseButton::Left));
    EXPECT_FALSE(Input::GetMouseButtonUp(MouseButton::Left));
}

TEST_F(InputStateTest, PenTipFollowsPressureAndThePenAppearsWithItsFirstEvent) {
    EXPECT_FALSE(Input::HasPen());
    EXPECT_FALSE(Input::Pen().present);
    Frame();
    // Zero pressure within range is a hovering pen: the device exists and is in range, but its tip
    // is up. The later event with pressure above zero presses the tip.
    Input::Apply(InputEvent::PenState({10, 20}, 0, true));
    ASSERT_TRUE(Input::HasPen());
    EXPECT_TRUE(Input::Pen().inRange);
    EXPECT_FALSE(Input::GetPenButton(PenButton::Tip));
    Input::Apply(InputEvent::PenState({10, 20}, 1.7f, true));
    EXPECT_FLOAT_EQ(Input::Pen().pressure, 1.0f);  // clamped
    EXPECT_TRUE(Input::GetPenButton(PenButton::Tip));
    // The same tip is also reachable as a named control. The handle is looked up after the press
    // and still sees its edge, because edges are stored in the state and not in the handle.
    auto tip = Input::FindButton(Input::FirstDevice(InputDeviceKind::Pen)->id, "tip");
    ASSERT_TRUE(tip);
    EXPECT_TRUE(Input::WasPressedThisFrame(*tip));
}

TEST_F(InputStateTest, OwnedSubscriptionsStopWithTheirOwner) {
    // One owner per kind of notification; each listener writes into its owner, so a call
    // after the owner is gone would be a use after free under the address sanitizer.
    struct Listener : Component {
        int heard = 0;
    };
    GameObject* go = GameObject::Create("listener");
    Listener* l = go->AddComponent<Listener>();
    // The id is taken while the component is alive, because it is used again after the object has
    // been destroyed.
    ObjectId owner = l->GetObjectId();
    Input::SubscribeAnyButtonPress(owner, [l](const ControlInfo&) { ++l->heard; });
    Input::SubscribeEvents(owner, [l](const InputEvent&) { ++l->heard; });
    Input::SubscribeDeviceChange(owner, [l](const InputDevice&, DeviceChange) { ++l->heard; });
    int plain = 0;
    Input::SubscribeAnyButtonPress([&](const ControlInfo&) { ++plain; });
    Frame();
    Input::Apply(InputEvent::KeyDown(Key::K));
    // The keyboard already exists after Reset, so the key press adds no device and the device
    // listener stays silent.
    EXPECT_EQ(l->heard, 2) << "the button press and the event";
    Object::DestroyImmediate(go);

    // These three calls would set off each owned listener once: an event, a button press and a
    // device change. The listener without an owner counts only the presses of K and J, which makes
    // 2.
    Input::Apply(InputEvent::KeyUp(Key::K));
    Input::Apply(InputEvent::KeyDown(Key::J));
    Input::AddDevice(InputDeviceKind::Gamepad, "pad");
    EXPECT_EQ(plain, 2) << "subscriptions without an owner carry on";
    // Handle 0 means that nothing was subscribed. The key release that follows would run the
    // failing callback if it had been registered after all.
    EXPECT_EQ(Input::SubscribeEvents(owner, [](const InputEvent&) { ADD_FAILURE(); }), 0) << "an owner that is gone";
    Input::Apply(InputEvent::KeyUp(Key::J));
}

TEST_F(InputStateTest, AnyButtonPressReportsKeysButtonsAndSticksButNotRepeats) {
    std::vector<ControlInfo> seen;
    int handle = Input::SubscribeAnyButtonPress([&](const ControlInfo& c) { seen.push_back(c); });
    Frame();
    // Eight events give five reports. The repeat of K, the stick at 0.3 and the second push at 0.7
    // are left out. No gamepad was added beforehand; its first event brings one in, named
    // "Gamepad".
    Input::Apply(InputEvent::KeyDown(Key::K));
    Input::Apply(InputEvent::KeyDown(Key::K, true));
    Input::Apply(InputEvent::MouseDown(MouseButton::Right));
    Input::Apply(InputEvent::GamepadDown(GamepadButton::South));
    Input::Apply(InputEvent::GamepadAxisValue(GamepadAxis::RightTrigger, 0.8f));
    Input::Apply(InputEvent::GamepadAxisValue(GamepadAxis::LeftX, 0.3f));  // not yet past half way
    Input::Apply(InputEvent::GamepadAxisValue(GamepadAxis::LeftY, 0.6f));
    Input::Apply(InputEvent::GamepadAxisValue(GamepadAxis::LeftY, 0.7f));  // still pushed: once only
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen[0].IsKey());
    EXPECT_EQ(seen[0].key(), Key::K);
    EXPECT_EQ(seen[0].path, "/Keyboard/k");
    EXPECT_EQ(seen[1].name, "rightButton");
    EXPECT_EQ(seen[1].kind, ControlKind::Button);
    EXPECT_EQ(seen[2].path, "/Gamepad/buttonSouth");
    EXPECT_EQ(seen[3].name, "rightTrigger");
    // A pushed axis is reported as the whole stick it belongs to, not as a single axis. Listeners
    // that want only real buttons can filter with IsButton.
    EXPECT_EQ(seen[4].kind, ControlKind::Stick);
    EXPECT_EQ(seen[4].path, "/Gamepad/leftStick");
    EXPECT_FALSE(seen[4].IsButton());

    Input::Unsubscribe(handle);
    Input::Apply(InputEvent::KeyDown(Key::L));
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(InputStateTest, CallbackMayUnsubscribeItselfAndOthersWhileNotified) {
    int calls = 0;
    int second = 0;
    // Both handles are captured by reference because neither has its final value yet: `first` is
    // assigned when the subscription returns, and `second` further down.
    int first = Input::SubscribeAnyButtonPress([&](const ControlInfo&) {
        ++calls;
        Input::Unsubscribe(first);
        Input::Unsubscribe(second);
    });
    second = Input::SubscribeAnyButtonPress([&](const ControlInfo&) { ++calls; });
    Frame();
    Input::Apply(InputEvent::KeyDown(Key::A));
    Input::Apply(InputEvent::KeyDown(Key::B));
    // The first callback removes the second before its turn comes, so the second is skipped within
    // the same notification. The press of B then finds no listener, and the count stays at 1.
    EXPECT_EQ(calls, 1);
}

TEST_F(InputStateTest, DeviceChangesAreNotifiedAndButtonHandlesOutliveTheirDevice) {
    std::vector<std::pair<std::string, DeviceChange>> changes;
    Input::SubscribeDeviceChange([&](const InputDevice& d, DeviceChange c) { changes.push_back({d.name, c}); });
    // An empty name is replaced by one made from the device kind, numbered when it is already
    // taken: "Gamepad", then "Gamepad1". The third argument has no effect on that name.
    int first = Input::AddDevice(InputDeviceKind::Gamepad, {}, "Pad");
    int second = Input::AddDevice(InputDeviceKind::Gamepad);
    EXPECT_EQ(Input::FindDevice(first)->name, "Gamepad");
    EXPECT_EQ(Input::FindDevice(second)->name, "Gamepad1");

    auto start = Input::FindButton(second, "start");
    ASSERT_TRUE(start);
    Frame();
    Input::Apply(InputEvent::GamepadDown(GamepadButton::Start, second));
    EXPECT_TRUE(Input::IsPressed(*start));
    EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::Start, first));

    // A button handle stays usable after its device has gone: it reads as neither held nor
    // pressed, even though the press happened in this same frame.
    Input::RemoveDevice(second);
    EXPECT_FALSE(Input::IsPressed(*start));
    EXPECT_FALSE(Input::WasPressedThisFrame(*start));
    // Events for the removed device are dropped, not sent to another pad.
    Input::Apply(InputEvent::GamepadDown(GamepadButton::North, second));
    EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::North, first));

    // Two additions and one removal. A fourth entry would mean that the dropped event had brought
    // the removed pad back.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[2], std::make_pair(std::string("Gamepad1"), DeviceChange::Removed));
}

TEST_F(InputStateTest, NotificationsMayAddAndRemoveDevicesMidEvent) {
    bool removeNow = false;
    Input::SubscribeAnyButtonPress([&](const ControlInfo& c) {
        // Sixteen devices are added while Input is still handling the event that triggered the
        // callback. Any reference into the device table held across the notification could dangle,
        // so the event's device has to be looked up again afterwards.
        for (int i = 0; i < 16; ++i) Input::AddDevice(InputDeviceKind::Gamepad);  // grows the device table
        if (removeNow) Input::RemoveDevice(c.deviceId);
    });
    Frame();
    Input::Apply(InputEvent::TouchDown(1, {10, 10}));
    ASSERT_EQ(Input::Touches().size(), 1u);
    EXPECT_TRUE(Input::Touches()[0].isPressed);
    removeNow = true;
    // The callback removes the very device whose event is being handled. The rest of the event
    // handling and the next frame start must cope with its absence.
    Input::Apply(InputEvent::KeyDown(Key::Q));  // the keyboard goes away while it is pressed
    EXPECT_FALSE(Input::HasKeyboard());
    Frame();
    EXPECT_FALSE(Input::GetKey(Key::Q));
}

TEST_F(InputStateTest, ControlPathsResolveByNameLayoutOrDevice) {
    int pad = Input::AddDevice(InputDeviceKind::Gamepad);
    int mouse = Input::FirstDevice(InputDeviceKind::Mouse)->id;
    // A path is a bare control name, "<Kind>/name" or "/DeviceName/name", and letter case is
    // ignored. It is matched against the one device given, so a prefix that fits another device
    // finds nothing, and neither does an empty path.
    struct Case {
        const char* path;
        int device;
        bool found;
    } cases[] = {
        {"buttonSouth", pad, true},
        {"<Gamepad>/buttonSouth", pad, true},
        {"/Gamepad/BUTTONSOUTH", pad, true},
        {"/Gamepad1/buttonSouth", pad, false},  // names another device
        {"<Mouse>/buttonSouth", pad, false},
        {"leftStick", pad, false},              // exists, but not a button
        {"rightButton", mouse, true},
        {"<Keyboard>/space", mouse, false},
        {"", pad, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Input::FindButton(c.device, c.path).has_value(), c.found) << c.path;
    }
    // FindButton gives the same empty result for a stick and for an unknown name; this query tells
    // the two apart.
    EXPECT_TRUE(HasNonButtonControl(InputDeviceKind::Gamepad, "leftStick"));
    int keyboard = Input::FirstDevice(InputDeviceKind::Keyboard)->id;
    auto space = Input::FindButton(keyboard, "<Keyboard>/space");
    ASSERT_TRUE(space);
    // A keyboard button's index is the numeric value of its Key.
    EXPECT_EQ(space->index, static_cast<int>(Key::Space));
    // FindButtons searches across devices instead of one, and here a single pad has the control.
    EXPECT_EQ(Input::FindButtons("buttonSouth").size(), 1u);
}

TEST_F(InputStateTest, TouchesKeepLandingOrderAndGoThroughTheirPhases) {
    Frame();
    Input::Apply(InputEvent::TouchDown(77, {100, 100}));
    Input::Apply(InputEvent::TouchDown(5, {800, 100}));
    ASSERT_EQ(Input::Touches().size(), 2u);
    // Copied by value, because the list changes in later frames and this touch's id is compared at
    // the end.
    const Touch first = Input::Touches()[0];
    EXPECT_EQ(first.fingerId, 77);
    EXPECT_EQ(first.phase, TouchPhase::Began);
    // Touch ids grow in landing order and are independent of finger ids, which are 77 and then 5
    // here.
    EXPECT_LT(first.touchId, Input::Touches()[1].touchId);

    Frame();
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Stationary);
    Input::Apply(InputEvent::TouchMove(77, {110, 95}));
    Input::Apply(InputEvent::TouchMove(77, {120, 90}));
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Moved);
    // Both moves fall in one frame, so their steps add up: (10, -5) twice gives (20, -10). The
    // start position stays where the finger landed.
    EXPECT_EQ(Input::Touches()[0].delta, Vector2(20, -10));
    EXPECT_EQ(Input::Touches()[0].startPosition, Vector2(100, 100));

    Frame();
    EXPECT_EQ(Input::Touches()[0].delta, Vector2());
    Input::Apply(InputEvent::TouchUp(77, {120, 90}));
    // A lifted touch stays in the list for the rest of its frame so that its end can be read, and
    // the other finger keeps index 1.
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Ended);
    EXPECT_FALSE(Input::Touches()[0].IsActive());
    EXPECT_TRUE(Input::Touches()[1].isPressed);

    // The ended touch is dropped now and the other moves up to index 0. Indices are not stable
    // across frames, so follow a touch by its id.
    Frame();
    ASSERT_EQ(Input::Touches().size(), 1u);
    EXPECT_EQ(Input::Touches()[0].fingerId, 5);
    // The same finger landing again is a new touch with a new id.
    Input::Apply(InputEvent::TouchDown(77, {100, 100}));
    EXPECT_NE(Input::Touches()[1].touchId, first.touchId);
}

TEST_F(InputStateTest, TouchscreenPressButtonIsHeldWhileAnyTouchIsDown) {
    Frame();
    Input::Apply(InputEvent::TouchDown(1, {10, 10}));
    Input::Apply(InputEvent::TouchDown(2, {20, 10}));
    auto press = Input::FindButton(Input::FirstDevice(InputDeviceKind::Touchscreen)->id, "press");
    ASSERT_TRUE(press);
    EXPECT_TRUE(Input::WasPressedThisFrame(*press));
    Frame();
    // One finger remains, so the shared button stays down without a release edge. Only lifting the
    // last finger releases it.
    Input::Apply(InputEvent::TouchUp(1, {10, 10}));
    EXPECT_TRUE(Input::IsPressed(*press));
    EXPECT_FALSE(Input::WasReleasedThisFrame(*press));
    Input::Apply(InputEvent::TouchUp(2, {20, 10}));
    EXPECT_TRUE(Input::WasReleasedThisFrame(*press));
}

TEST_F(InputStateTest, TapNeedsAShortCloseTouch) {
    // The rows bracket both limits without fixing them: 0.1 seconds and 2 pixels still count as a
    // tap, while 0.5 seconds or 30 pixels do not. Cancelling rules out a tap even for a short
    // touch that stays in place.
    struct Case {
        double heldFor;
        Vector2 liftAt;
        bool cancel;
        bool tap;
    } cases[] = {
        {0.1, {102, 100}, false, true},
        {0.0, {100, 100}, false, true},   // down and up within one frame
        {0.5, {100, 100}, false, false},  // held too long
        {0.1, {130, 100}, false, false},  // moved too far
        {0.1, {100, 100}, true, false},   // cancelled
    };
    for (const auto& c : cases) {
        // Each case reuses finger 1 and starts the clock again, so nothing is carried over from
        // the previous row.
        Input::Reset();
        time = 0;
        Frame();
        Input::Apply(InputEvent::TouchDown(1, {100, 100}));
        // The hold is simulated by starting the next frame that much later. With zero no frame is
        // started, so landing and lifting share one frame.
        if (c.heldFor > 0) Frame(c.heldFor);
        Input::Apply(c.cancel ? InputEvent::TouchCancel(1) : InputEvent::TouchUp(1, c.liftAt));
        ASSERT_EQ(Input::Touches().size(), 1u);
        EXPECT_EQ(Input::Touches()[0].tapThisFrame, c.tap) << c.heldFor << " " << c.liftAt.x;
        Frame();
        EXPECT_TRUE(Input::Touches().empty());
    }
}

TEST_F(InputStateTest, TextAndCompositionArriveInOrder) {
    Frame();
    Input::Apply(InputEvent::Editing("かな", 2, 0));
    EXPECT_EQ(Input::Composition().text, "かな");
    EXPECT_EQ(Input::Composition().cursor, 2);
    // Committed text ends the composition, which is why it reads as empty below.
    Input::Apply(InputEvent::Text("仮名"));
    Input::Apply(InputEvent::KeyDown(Key::Backspace));
    Input::Apply(InputEvent::Text("!"));
    EXPECT_EQ(Input::TextThisFrame(), "仮名!");
    EXPECT_TRUE(Input::Composition().text.empty());
    // The joined text does not apply the Backspace and cannot show where it fell. The event list
    // keeps that order: editing, text, key, text, so the key is at index 2.
    const auto& events = Input::EventsThisFrame();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].type, InputEventType::KeyDown);
    Frame();
    EXPECT_TRUE(Input::TextThisFrame().empty());
}

TEST_F(InputStateTest, WithoutKeyboardKeyQueriesReadFalse) {
    // Key queries must answer false when there is no keyboard, so callers need not check for one
    // first.
    Input::RemoveDevice(Input::FirstDevice(InputDeviceKind::Keyboard)->id);
    EXPECT_FALSE(Input::HasKeyboard());
    Frame();
    EXPECT_FALSE(Input::GetKey(Key::E));
    EXPECT_FALSE(Input::GetKeyDown(Key::E));
}

TEST_F(InputStateTest, KeyNamesRoundTripAndKeepTheStoredNumbering) {
    // These values are pinned: A to Z takes the 26 numbers from 15 to 40. Inserting a key in the
    // middle of the enum would shift the later ones and fail here.
    EXPECT_EQ(static_cast<int>(Key::A), 15);
    EXPECT_EQ(static_cast<int>(Key::Z), 40);
    EXPECT_EQ(static_cast<int>(Key::Digit0), 50);
    EXPECT_EQ(static_cast<int>(Key::Escape), 60);
    EXPECT_EQ(static_cast<int>(Key::Numpad9), 93);
    // Code 0 is left out. Each other code needs a name of its own, since two keys sharing one
    // could not both be found again by it.
    for (int code = 1; code < KEY_COUNT; ++code) {
        Key key = static_cast<Key>(code);
        ASSERT_FALSE(KeyName(key).empty()) << code;
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << code;
    }
    EXPECT_EQ(KeyName(Key::UpArrow), "UpArrow");
    // A key has two spellings: the key name starts with a capital, the control name used in paths
    // with a small letter.
    EXPECT_EQ(KeyControlName(Key::LeftShift), "leftShift");
    EXPECT_FALSE(KeyFromName("NoSuchKey"));
}

}  // namespace
