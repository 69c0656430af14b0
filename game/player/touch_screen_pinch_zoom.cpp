// Two-finger zoom steps.
#include "game/player/touch_screen_pinch_zoom.h"

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "game/player/input_util.h"

namespace game {

// Turns the distance between the first two active touches into zoom steps. Each frame resets
// zoomInput, gathers the active touches and compares their distance with the reference kept in
// lastDistance.
void TouchScreenPinchZoom::Update() {
    if (!engine::Input::HasTouchscreen()) return;
    UpdatePinch(engine::Input::Touches(), engine::Time::time());
}

bool TouchScreenPinchZoom::WasPinching() const {
    return InputUtil::IsMobile() && engine::Time::time() - lastPinchTime < PINCH_MEMORY_SECONDS;
}

void TouchScreenPinchZoom::UpdatePinch(const std::vector<engine::Touch>& touches, float now) {
    zoomInput = 0;
    activeTouches.clear();
    for (const auto& touch : touches) {
        if (TouchControlExtensions::IsActive(touch)) activeTouches.push_back(touch);
    }
    if (activeTouches.size() <= 1) {
        lastDistance = -1;
        return;
    }
    // Set before the early return below, so two fingers held still also count as pinching.
    lastPinchTime = now;
    float d = engine::Vector2::Distance(activeTouches[0].position, activeTouches[1].position);
    // The first two-finger frame only stores the reference. From 200, a distance of 240 does
    // nothing and 260 gives +1 and becomes the new reference; a larger jump still gives one step.
    if (lastDistance > 0) {
        if (d - lastDistance > ZOOM_STEP_PIXELS) {
            zoomInput = 1;
        } else if (lastDistance - d > ZOOM_STEP_PIXELS) {
            zoomInput = -1;
        } else {
            return;  // keep the reference until the change is big enough
        }
    }
    lastDistance = d;
}

}  // namespace game
