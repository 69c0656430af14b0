// TouchScreenMoveAndLook: two-thumb walking and looking on touch devices. A finger that
// lands on the left half of the screen becomes the walking finger (a virtual joystick:
// its offset from where it landed), one that lands on the right half the looking finger
// (its movement each frame). A finger keeps its role until it lifts, wherever it goes.
// The character controller reads moveInput and lookInput. Runs right after InputUtil.
// Main thread only. Depends on the engine's touch state.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/input/touch.h"
#include "engine/math/vector.h"

namespace game {

class TouchScreenMoveAndLook : public engine::Clonable<TouchScreenMoveAndLook> {
public:
    int32_t leftFingerId = -1;   // touch id of the walking finger, -1 when none
    int32_t rightFingerId = -1;  // touch id of the looking finger, -1 when none
    float halfScreenWidth = 0;   // pixels, taken once at creation
    engine::Vector2 moveTouchStartPosition;
    engine::Vector2 moveInput;   // walking finger's position minus its start, pixels
    engine::Vector2 lookInput;   // looking finger's movement this frame, pixels

    int ExecutionOrder() const override { return INT_MIN + 1; }
    void Awake() override;
    void Update() override;

    bool HasMoveInput() const { return leftFingerId != -1; }
    bool HasLookInput() const { return rightFingerId != -1; }
    // Forgets both fingers and zeroes both inputs.
    void CancelDrag();
    void ClearLeftFinger();
    void ClearRightFinger();

    // One frame of the role assignment over the touchscreen's touches, in their order.
    void UpdateFingers(const std::vector<engine::Touch>& touches);
};

}  // namespace game
