// TouchScreenPinchZoom: two fingers spreading or pinching turn into zoom steps for
// painting mode, one step per 50 pixels of change in their distance since the last step.
// It also remembers when two fingers were last down, so that a stroke or a fill that was
// really the start of a pinch can be thrown away (WasPinching). Runs right after
// InputUtil. Main thread only. Depends on the engine's touch state and time.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/input/touch.h"

namespace game {

class TouchScreenPinchZoom : public engine::Clonable<TouchScreenPinchZoom> {
public:
    static constexpr float ZOOM_STEP_PIXELS = 50;
    static constexpr float PINCH_MEMORY_SECONDS = 0.5f;

    int8_t zoomInput = 0;       // +1 zoom in, -1 zoom out, 0; for the current frame
    float lastDistance = -1;    // finger distance at the last step; -1 with under two fingers
    std::vector<engine::Touch> activeTouches;
    float lastPinchTime = -1e9f;  // game time of the last frame with two or more touches

    int ExecutionOrder() const override { return INT_MIN + 1; }
    void Update() override;

    int TouchCount() const { return static_cast<int>(activeTouches.size()); }
    // On mobile platforms: two fingers were down less than half a second ago.
    bool WasPinching() const;

    // One frame of the pinch over the touchscreen's touches at game time `now`.
    void UpdatePinch(const std::vector<engine::Touch>& touches, float now);
};

}  // namespace game
