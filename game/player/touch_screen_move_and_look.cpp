// Finger roles for walking and looking.
#include "game/player/touch_screen_move_and_look.h"

#include "engine/input/input.h"
#include "game/player/input_util.h"

namespace game {

// Gives each of two fingers a role and turns its motion into moveInput or lookInput. Update passes
// the frame's touches to UpdateFingers, which compares new ones with the half width stored at
// creation and follows claimed ones by touch id. A role ends when its touch stops being active or
// is missing from the list.
void TouchScreenMoveAndLook::Awake() {
    halfScreenWidth = static_cast<float>(engine::Input::ScreenSize().x / 2);
}

void TouchScreenMoveAndLook::Update() {
    if (!engine::Input::HasTouchscreen()) return;
    UpdateFingers(engine::Input::Touches());
}

void TouchScreenMoveAndLook::CancelDrag() {
    ClearLeftFinger();
    ClearRightFinger();
}

void TouchScreenMoveAndLook::ClearLeftFinger() {
    leftFingerId = -1;
    moveInput = {};
}

void TouchScreenMoveAndLook::ClearRightFinger() {
    rightFingerId = -1;
    lookInput = {};
}

void TouchScreenMoveAndLook::UpdateFingers(const std::vector<engine::Touch>& touches) {
    if (touches.empty()) {
        CancelDrag();
        return;
    }
    bool leftSeen = false;
    bool rightSeen = false;
    for (const engine::Touch& touch : touches) {
        if (TouchControlExtensions::IsActive(touch)) {
            if (leftFingerId == -1) {
                // The id check keeps a looking finger that has drifted left from also becoming the
                // walking finger. A touch exactly on the middle line takes neither role.
                if (touch.position.x < halfScreenWidth && touch.touchId != rightFingerId) {
                    leftFingerId = touch.touchId;
                    moveTouchStartPosition = touch.position;
                    moveInput = {};
                    leftSeen = true;
                }
            } else if (touch.touchId == leftFingerId) {
                // Measured from the landing point, not the last frame: landing at (300,400) and
                // moving to (340,400) gives (40,0) for as long as the finger rests there.
                moveInput = touch.position - moveTouchStartPosition;
                leftSeen = true;
            }
            if (rightFingerId == -1) {
                if (touch.position.x > halfScreenWidth && touch.touchId != leftFingerId) {
                    rightFingerId = touch.touchId;
                    rightSeen = true;
                }
            } else if (touch.touchId == rightFingerId) {
                lookInput = touch.delta;
                rightSeen = true;
            }
        } else if (touch.touchId == leftFingerId) {
            ClearLeftFinger();
        } else if (touch.touchId == rightFingerId) {
            ClearRightFinger();
        }
    }
    // Covers a finger that vanished without an inactive touch being reported; otherwise its role
    // would stay taken and the player would keep walking.
    if (!leftSeen) ClearLeftFinger();
    if (!rightSeen) ClearRightFinger();
}

}  // namespace game
