// The on-screen joystick follows the walking finger, its knob held inside the ring, and
// nothing is drawn off touch platforms.
#include <gtest/gtest.h>

#include "game/player/touch_controls_view.h"
#include "input_fixture.h"

using namespace engine;
using game::TouchControlsView;
using game::TouchScreenMoveAndLook;

namespace {

// Touches are queued in pixels and the joystick's parts are read back in canvas units, measured
// from the middle of the canvas. The view takes the walking and looking state from the
// move-and-look component on the same object. Touch mode has to be chosen before the view is made,
// since that decides whether it gets a canvas at all.
class TouchControlsViewTest : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        // Input and canvas must be given the same size, or the positions below would no longer
        // match pixel for pixel.
        Input::SetScreenSize(1920, 1080);  // canvas units equal pixels
        Canvas::SetScreenSize({1920, 1080});
    }
    TouchControlsView* Make() {
        auto* go = GameObject::Create("Touch");
        // Added before the view, so that the view finds it on its object.
        go->AddComponent<TouchScreenMoveAndLook>();
        return go->AddComponent<TouchControlsView>();
    }
};

TEST_F(TouchControlsViewTest, JoystickAppearsWhereTheFingerLandsAndTheKnobStaysInRange) {
    Input::SetTouchMode(true);
    ASSERT_TRUE(game::InputUtil::IsMobile());
    TouchControlsView* view = Make();
    ASSERT_NE(view->canvas(), nullptr);
    view->canvas()->UpdateLayout();
    Frame();
    EXPECT_FALSE(view->JoystickShown());
    EXPECT_TRUE(view->lookArea()->gameObject()->activeSelf());

    Frame({InputEvent::TouchDown(1, {200, 300})});
    ASSERT_TRUE(view->JoystickShown());
    // The middle is at (960, 540), so a finger at (200, 300) puts the ring at (-760, -240).
    EXPECT_EQ(view->ring()->anchoredPosition, Vector2(200 - 960, 300 - 540));
    Frame({InputEvent::TouchMove(1, {230, 340})});
    EXPECT_EQ(view->knob()->anchoredPosition, Vector2(230 - 960, 340 - 540));
    // The finger stays at its landing height, so the knob is held back along x alone.
    Frame({InputEvent::TouchMove(1, {200 + 600, 300})});  // far beyond the ring
    EXPECT_EQ(view->knob()->anchoredPosition,
              view->ring()->anchoredPosition + Vector2(TouchControlsView::KNOB_RANGE, 0));

    Frame({InputEvent::TouchDown(2, {1500, 500})});
    EXPECT_FALSE(view->lookArea()->gameObject()->activeSelf());  // a finger looks
    Frame({InputEvent::TouchUp(1, {800, 300})});
    EXPECT_FALSE(view->JoystickShown());
}

TEST_F(TouchControlsViewTest, NothingIsMadeOffTouchPlatforms) {
    Input::SetTouchMode(false);
    TouchControlsView* view = Make();
    EXPECT_EQ(view->canvas(), nullptr);
    Frame({InputEvent::TouchDown(1, {200, 300})});
    EXPECT_FALSE(view->JoystickShown());
}

}  // namespace
