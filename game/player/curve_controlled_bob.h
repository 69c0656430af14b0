// Head bob while walking: the camera sways along a curve, sideways and up and down, at a
// pace set by the walking speed. Plain data owned by the first-person controller.
// Depends on the math types only.
#pragma once

#include <vector>

#include "engine/math/vector.h"

namespace game {

// A curve through keys (time, value) with flat tangents at every key (smooth Hermite
// pieces); clamped to the first and last values outside the keys.
class BobCurve {
public:
    struct Key {
        float time, value;
    };
    std::vector<Key> keys;
    float Evaluate(float time) const;
    float LastTime() const { return keys.empty() ? 0.0f : keys.back().time; }
};

class CurveControlledBob {
public:
    float HorizontalBobRange = 0.33f;
    float VerticalBobRange = 0.33f;
    BobCurve Bobcurve{{{0, 0}, {0.5f, 1}, {1, 0}, {1.5f, -1}, {2, 0}}};
    float VerticaltoHorizontalRatio = 1.0f;
    float m_CyclePositionX = 0;
    float m_CyclePositionY = 0;
    float m_BobBaseInterval = 1;
    float m_Time = 0;

    // Sets the pace (the step interval) and reads the curve's length.
    void Setup(float bobBaseInterval);
    // The bobbed camera position around `base` for this frame, advancing the cycle by
    // `speed` × the frame time.
    engine::Vector3 DoHeadBob(float speed, engine::Vector3 base);
};

}  // namespace game
