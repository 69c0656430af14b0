// One touch on a touchscreen, as the input layer keeps it for the current frame.
// A touch lives from the frame its finger lands (phase Began) through the frame it
// lifts (Ended or Canceled); the frame after, it is gone. Depends only on the math types.
#pragma once

#include <cstdint>

#include "engine/math/vector.h"

namespace engine {

enum class TouchPhase { None, Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int touchId = -1;       // small id, unique among the run's touches (1, 2, 3 ...)
    int64_t fingerId = 0;   // the platform's id for the finger
    int deviceId = -1;      // the touchscreen
    TouchPhase phase = TouchPhase::None;
    Vector2 position;       // screen pixels, origin bottom left
    Vector2 startPosition;  // where the finger landed
    Vector2 delta;          // movement during this frame, pixels
    float pressure = 0;     // 0..1; platforms without pressure report 1 while down
    double startTime = 0;   // input-frame time of the landing, seconds
    bool isPressed = false;        // the touch's press button: down, not yet lifted
    bool pressedThisFrame = false; // landed this frame
    bool releasedThisFrame = false;
    bool tapThisFrame = false;     // lifted this frame soon enough and close enough to count as a tap

    // Began, Moved or Stationary.
    bool IsActive() const {
        return phase == TouchPhase::Began || phase == TouchPhase::Moved ||
               phase == TouchPhase::Stationary;
    }
};

// A tap: the finger lifts within this many seconds of landing ...
constexpr double TOUCH_TAP_TIME = 0.2;
// ... and within this many pixels of where it landed.
constexpr float TOUCH_TAP_RADIUS = 10.0f;

}  // namespace engine
