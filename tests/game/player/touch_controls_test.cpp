// Touch controls: which finger walks and which looks, and pinch zoom steps, on a
// 1000-pixel-wide screen (middle at x = 500).
#include <gtest/gtest.h>

#include <vector>

#include "game/player/touch_screen_move_and_look.h"
#include "game/player/touch_screen_pinch_zoom.h"
#include "input_fixture.h"

using namespace engine;
using game::TouchScreenMoveAndLook;
using game::TouchScreenPinchZoom;

namespace {

// Synthetic touches go through the input system, a frame runs, and the tests read the values that
// two components on one object took from those touches. The walking value is the finger's offset
// from where it landed, so it persists while the finger rests; the looking value is one frame's
// movement and falls back to zero. The pinch component holds a reference distance between two
// fingers and moves it only when it gives a zoom step.
class TouchControlsTest : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        // Touch mode is on before the components are created, so they start up as on a touch
        // platform.
        Input::SetTouchMode(true);
        auto* go = GameObject::Create("Touch");
        moveAndLook = go->AddComponent<TouchScreenMoveAndLook>();
        pinch = go->AddComponent<TouchScreenPinchZoom>();
    }
    TouchScreenMoveAndLook* moveAndLook = nullptr;
    TouchScreenPinchZoom* pinch = nullptr;
};

TEST_F(TouchControlsTest, HalfScreenWidthIsTakenAtCreation) { EXPECT_EQ(moveAndLook->halfScreenWidth, 500); }

TEST_F(TouchControlsTest, WalkingFingerKeepsItsRoleAcrossTheMiddleAndASecondFingerLooks) {
    Frame({InputEvent::TouchDown(1, {200, 300})});
    EXPECT_TRUE(moveAndLook->HasMoveInput());
    EXPECT_FALSE(moveAndLook->HasLookInput());
    EXPECT_EQ(moveAndLook->moveInput, Vector2());

    // The offset counts from the landing point: 700 - 200 = 500 and 340 - 300 = 40.
    Frame({InputEvent::TouchMove(1, {700, 340})});  // slid onto the right half
    EXPECT_EQ(moveAndLook->moveInput, Vector2(500, 40));
    EXPECT_FALSE(moveAndLook->HasLookInput());

    Frame({InputEvent::TouchDown(2, {800, 300})});
    EXPECT_TRUE(moveAndLook->HasLookInput());
    // Both moves fall in one frame and must add up: 800 to 810 to 825 gives 25, where the last
    // move alone would give 15.
    Frame({InputEvent::TouchMove(2, {810, 295}), InputEvent::TouchMove(2, {825, 290})});
    EXPECT_EQ(moveAndLook->lookInput, Vector2(25, -10));
    Frame();
    EXPECT_EQ(moveAndLook->lookInput, Vector2());  // no movement this frame
    EXPECT_EQ(moveAndLook->moveInput, Vector2(500, 40));
}

TEST_F(TouchControlsTest, LiftingTheWalkingFingerStopsWalkingAtOnceWhileLookingGoesOn) {
    Frame({InputEvent::TouchDown(1, {100, 100}), InputEvent::TouchDown(2, {900, 100})});
    Frame({InputEvent::TouchMove(1, {150, 100}), InputEvent::TouchMove(2, {905, 100})});
    ASSERT_TRUE(moveAndLook->HasMoveInput());
    // The lift and the other finger's move share a frame, so neither may hide the other. Looking
    // gets 915 - 905 = 10.
    Frame({InputEvent::TouchUp(1, {150, 100}), InputEvent::TouchMove(2, {915, 100})});
    EXPECT_FALSE(moveAndLook->HasMoveInput());
    EXPECT_EQ(moveAndLook->moveInput, Vector2());
    EXPECT_TRUE(moveAndLook->HasLookInput());
    EXPECT_EQ(moveAndLook->lookInput, Vector2(10, 0));
}

TEST_F(TouchControlsTest, OnlyTheFirstOfTwoLeftFingersWalksAndTheSecondDoesNothing) {
    Frame({InputEvent::TouchDown(1, {100, 100}), InputEvent::TouchDown(2, {300, 100})});
    // The id is read back from the input system, as it need not equal the finger number used in
    // the events.
    int first = Input::Touches()[0].touchId;
    EXPECT_EQ(moveAndLook->leftFingerId, first);
    EXPECT_FALSE(moveAndLook->HasLookInput());
    Frame({InputEvent::TouchMove(2, {350, 100})});
    EXPECT_EQ(moveAndLook->moveInput, Vector2());
    // When the first lifts, the second, still on the left, takes over walking.
    Frame({InputEvent::TouchUp(1, {100, 100})});
    // The takeover is checked a frame after the lift, when the second finger is the only touch
    // left and so has index 0.
    Frame();
    EXPECT_EQ(moveAndLook->leftFingerId, Input::Touches()[0].touchId);
}

TEST_F(TouchControlsTest, ATouchOnTheMiddleLineIsNeither) {
    // With the middle at 500, a touch at exactly x = 500 belongs to neither half.
    Frame({InputEvent::TouchDown(1, {500, 100})});
    EXPECT_FALSE(moveAndLook->HasMoveInput());
    EXPECT_FALSE(moveAndLook->HasLookInput());
}

TEST_F(TouchControlsTest, CancelDragForgetsBothFingersUntilNewOnesLand) {
    Frame({InputEvent::TouchDown(1, {100, 100}), InputEvent::TouchDown(2, {900, 100})});
    // Both fingers are still down here. An id of -1 means no finger, and lifting the forgotten
    // ones later must not bring either role back.
    moveAndLook->CancelDrag();
    EXPECT_FALSE(moveAndLook->HasMoveInput());
    EXPECT_EQ(moveAndLook->leftFingerId, -1);
    Frame({InputEvent::TouchUp(1, {100, 100}), InputEvent::TouchUp(2, {900, 100})});
    Frame();
    EXPECT_FALSE(moveAndLook->HasMoveInput());
    EXPECT_FALSE(moveAndLook->HasLookInput());
}

TEST_F(TouchControlsTest, SpreadingBy120PixelsGivesTwoZoomSteps) {
    Frame({InputEvent::TouchDown(1, {400, 300}), InputEvent::TouchDown(2, {600, 300})});
    EXPECT_EQ(pinch->lastDistance, 200);
    std::vector<int> steps;
    // Each finger moves half the amount, so the distance is 200 + moved. A step needs more than 50
    // pixels: it comes at 260, which becomes the new reference, and again at 320.
    for (int moved = 10; moved <= 120; moved += 10) {
        float half = moved / 2.0f;
        Frame({InputEvent::TouchMove(1, {400 - half, 300}), InputEvent::TouchMove(2, {600 + half, 300})});
        if (pinch->zoomInput != 0) steps.push_back(pinch->zoomInput);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 1}));
    EXPECT_EQ(pinch->TouchCount(), 2);

    // Pinching back in by 55 pixels in one frame is one step out.
    ASSERT_EQ(pinch->lastDistance, 320);
    // The other finger rests at 660, so the distance falls from 320 to 660 - 395 = 265.
    Frame({InputEvent::TouchMove(1, {395, 300})});
    EXPECT_EQ(pinch->zoomInput, -1);
    EXPECT_EQ(pinch->lastDistance, 265);
}

TEST_F(TouchControlsTest, SlowDriftAccumulatesAndOneFingerForgetsTheReference) {
    Frame({InputEvent::TouchDown(1, {400, 300}), InputEvent::TouchDown(2, {600, 300})});
    int steps = 0;
    // No single frame moves far enough for a step. One comes only because the reference stays at
    // 200 until the drift has passed 50 pixels.
    for (int i = 1; i <= 51; ++i) {  // one pixel a frame
        Frame({InputEvent::TouchMove(2, {600.0f + i, 300})});
        steps += pinch->zoomInput;
    }
    EXPECT_EQ(steps, 1);
    Frame({InputEvent::TouchUp(2, {651, 300})});
    EXPECT_EQ(pinch->lastDistance, -1);
    EXPECT_EQ(pinch->TouchCount(), 1);
}

TEST_F(TouchControlsTest, StrokeJoinedByASecondFingerStillCountsAsPinchingWhenItEnds) {
    Frame({InputEvent::TouchDown(1, {300, 300})});
    EXPECT_FALSE(pinch->WasPinching());
    Frame({InputEvent::TouchDown(2, {700, 300})});
    // Both fingers lift in one frame of 0.2 s, so no touch is left, yet the stroke still counts.
    // The next frame brings the time to 0.2 + 0.35 = 0.55 s.
    Frame({InputEvent::TouchUp(1, {300, 300}), InputEvent::TouchUp(2, {700, 300})}, 0.2);
    EXPECT_TRUE(pinch->WasPinching());
    Frame({}, 0.35);  // more than half a second after the last two-finger frame
    EXPECT_FALSE(pinch->WasPinching());

    Input::SetTouchMode(false);
    Frame({InputEvent::TouchDown(1, {300, 300}), InputEvent::TouchDown(2, {700, 300})});
    EXPECT_FALSE(pinch->WasPinching());  // only on mobile platforms
}

}  // namespace
