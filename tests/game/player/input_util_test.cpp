// The merged primary press of mouse, pen and touch with its begin and end frames, the
// pointer position's sources, pen pressure, movement keys, and InputUtil running first.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/preferences.h"
#include "game/settings/settings_manager.h"
#include "input_fixture.h"

using namespace engine;
using game::InputUtil;

namespace {

// Queues device events, runs frames and then asks InputUtil's static queries what they made of
// them. The answers describe the frame just run, so an edge has to be checked before the next call
// to Frame. Devices and held buttons persist from one step to the next, which makes the order of
// steps within a test part of what it checks.
class InputUtilTest : public inputtest::InputFixture {};

// Primary-press edges per frame for a device script.
struct Edges {
    // down and up each last one frame. held is true from the press frame on and already false in
    // the frame where up is true.
    bool down, held, up;
    // Lets EXPECT_EQ compare a whole vector of frames at once.
    bool operator==(const Edges&) const = default;
};

Edges Now() {
    return {InputUtil::LeftMouseButtonDown(), InputUtil::LeftMouseButtonIsPressed(), InputUtil::LeftMouseButtonUp()};
}

TEST_F(InputUtilTest, PrimaryPressEdgesForMousePenAndTouch) {
    struct Device {
        const char* name;
        // The pen's release is a state with zero pressure while still in range: lifting the tip
        // ends the press, not leaving the tablet.
        InputEvent press, release;
        bool mobile;
    } devices[] = {
        {"mouse", InputEvent::MouseDown(MouseButton::Left), InputEvent::MouseUp(MouseButton::Left), false},
        {"pen", InputEvent::PenState({50, 50}, 0.6f, true), InputEvent::PenState({50, 50}, 0, true), false},
        {"touch", InputEvent::TouchDown(3, {50, 50}), InputEvent::TouchUp(3, {50, 50}), true},
    };
    for (const auto& d : devices) {
        // Touch counts as a primary press only in touch mode, so the mode is set before the first
        // event of each device.
        Input::SetTouchMode(d.mobile);
        std::vector<Edges> seen;
        Frame({d.press});
        seen.push_back(Now());
        Frame();
        seen.push_back(Now());
        Frame({d.release});
        seen.push_back(Now());
        Frame();
        seen.push_back(Now());
        EXPECT_EQ(seen, (std::vector<Edges>{{true, true, false}, {false, true, false}, {false, false, true},
                                            {false, false, false}}))
            << d.name;
    }
}

TEST_F(InputUtilTest, TouchIsNoPrimaryPressOffMobile) {
    Input::SetTouchMode(false);
    Frame({InputEvent::TouchDown(1, {10, 10})});
    EXPECT_FALSE(InputUtil::HasMobileTouch());
    EXPECT_FALSE(InputUtil::LeftMouseButtonDown());
}

TEST_F(InputUtilTest, PenLiftResetsAStuckMouseButtonThreeFramesLater) {
    // The pen drives the system pointer, whose button is left reported as held.
    Frame({InputEvent::PenState({5, 5}, 0.5f, true), InputEvent::MouseDown(MouseButton::Left)});
    Frame({InputEvent::PenState({5, 5}, 0, true)});
    EXPECT_TRUE(InputUtil::LeftMouseButtonIsPressed());  // still, through the mouse
    Frame();
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(MouseButton::Left));
    // The third frame after the lift clears the button; the two before it still report it as held.
    // The merged release is then seen in the following frame.
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(MouseButton::Left));
    Frame();
    EXPECT_TRUE(InputUtil::LeftMouseButtonUp());
}

TEST_F(InputUtilTest, PointerComesFromPenInRangeThenTouchesThenMouse) {
    Input::SetTouchMode(true);
    Frame({InputEvent::MouseMove({900, 500}, {})});
    EXPECT_EQ(InputUtil::MousePosition(), Vector2(900, 500));
    // Two touches give their midpoint: ((100 + 300) / 2, (100 + 200) / 2) = (200, 150).
    Frame({InputEvent::TouchDown(1, {100, 100}), InputEvent::TouchDown(2, {300, 200})});
    EXPECT_EQ(InputUtil::MousePosition(), Vector2(200, 150));
    EXPECT_EQ(InputUtil::GetTouchCenterPosition(), Vector2(200, 150));
    // A hovering pen with no pressure outranks touches that are still down; once it leaves range
    // they take over again.
    Frame({InputEvent::PenState({7, 8}, 0, true)});
    EXPECT_EQ(InputUtil::MousePosition(), Vector2(7, 8));
    Frame({InputEvent::PenState({7, 8}, 0, false)});
    EXPECT_EQ(InputUtil::MousePosition(), Vector2(200, 150));
    Frame({InputEvent::TouchUp(1, {100, 100}), InputEvent::TouchUp(2, {300, 200})});
    // No new mouse event was sent, so this is the position the mouse last reported.
    EXPECT_EQ(InputUtil::MousePosition(), Vector2(900, 500));

    // With pen, touches and mouse all gone, the queries must fall back to zero and false.
    Input::RemoveDevice(Input::FirstDevice(InputDeviceKind::Mouse)->id);
    Frame();
    EXPECT_EQ(InputUtil::MousePosition(), Vector2());
    EXPECT_FALSE(InputUtil::LeftMouseButtonIsPressed());
    EXPECT_EQ(InputUtil::MouseScrollDelta(), 0.0f);
}

TEST_F(InputUtilTest, PenPressureFollowsTheSettingAndFallsBackToOne) {
    game::SettingsManager::SetPenPressureEnabled(false);
    Frame({InputEvent::PenState({0, 0}, 0.25f, true)});
    EXPECT_EQ(InputUtil::PenPressure(), 1.0f);  // switched off
    EXPECT_EQ(InputUtil::ReadPen(), 0.25f);

    game::SettingsManager::SetPenPressureEnabled(true);
    // No frame has run since the setting changed, so it is read at the time of the query.
    EXPECT_EQ(InputUtil::PenPressure(), 0.25f);
    Frame({InputEvent::PenState({0, 0}, 0, true)});
    EXPECT_EQ(InputUtil::PenPressure(), 0.0f);
    // The pen still reads 0 here; it is the mouse press that turns the result from 0 into 1.
    Frame({InputEvent::MouseDown(MouseButton::Left)});
    EXPECT_EQ(InputUtil::PenPressure(), 1.0f);  // a zero reading counts as 1 while pressing

    // Without a pen the raw reading falls back to 0 but the pressure to 1.
    Input::RemoveDevice(Input::FirstDevice(InputDeviceKind::Pen)->id);
    EXPECT_EQ(InputUtil::PenPressure(), 1.0f);
    EXPECT_EQ(InputUtil::ReadPen(), 0.0f);
}

TEST_F(InputUtilTest, DirectionKeysCombineAndDiagonalsHaveLengthOne) {
    // Right and up give (1, 1), scaled by 1/√2 to about (0.7071, 0.7071).
    Frame({InputEvent::KeyDown(Key::W), InputEvent::KeyDown(Key::D)});
    Vector2 d = InputUtil::GetDirection();
    EXPECT_NEAR(d.x, 0.7071f, 1e-4);
    EXPECT_NEAR(d.y, 0.7071f, 1e-4);
    // W and D are still held, so x is 1 - 1 = 0 and y stays 1; arrows and letters feed the same
    // axes.
    Frame({InputEvent::KeyDown(Key::LeftArrow)});
    EXPECT_EQ(InputUtil::GetDirection(), Vector2(0, 1));  // left and right cancel
    Frame({InputEvent::KeyDown(Key::DownArrow)});
    EXPECT_EQ(InputUtil::GetVertical(), 0.0f);
}

TEST_F(InputUtilTest, ScrollAndRightClick) {
    // A positive wheel y counts as ScrollWheelDown, a negative one as ScrollWheelUp.
    Frame({InputEvent::Wheel({0, 1}), InputEvent::MouseDown(MouseButton::Right)});
    EXPECT_TRUE(InputUtil::ScrollWheelDown());
    EXPECT_FALSE(InputUtil::ScrollWheelUp());
    EXPECT_TRUE(InputUtil::RightMouseButtonDown());
    Frame({InputEvent::Wheel({0, -0.5f})});
    EXPECT_TRUE(InputUtil::ScrollWheelUp());
    // The right button is still held, but its down edge lasted only the previous frame.
    EXPECT_FALSE(InputUtil::RightMouseButtonDown());
    // Movement this small lies below the threshold and counts as no scrolling.
    Frame({InputEvent::Wheel({0, 0.0005f})});
    EXPECT_FALSE(InputUtil::ScrollWheelDown());
}

// Made before InputUtil in the scene, yet must see the edges of the current frame.
struct EdgeReader : engine::Component {
    std::vector<bool> downs;
    void Update() override { downs.push_back(InputUtil::LeftMouseButtonDown()); }
};

TEST_F(InputUtilTest, RunsBeforeEveryOtherUpdate) {
    // Discards the fixture's InputUtil, so that the reader can be created first.
    World::Reset();
    auto* reader = GameObject::Create("Reader")->AddComponent<EdgeReader>();
    InputUtil* made = InputUtil::EnsureExists();
    EXPECT_EQ(InputUtil::EnsureExists(), made);  // one is enough
    Frame();
    Frame({InputEvent::MouseDown(MouseButton::Left)});
    Frame();
    // Were InputUtil updated after the reader, the press would show one frame late, as false,
    // false, true.
    EXPECT_EQ(reader->downs, (std::vector<bool>{false, true, false}));
}

}  // namespace
