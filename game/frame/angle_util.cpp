/*
 * Converts between screen vectors and degrees, and snaps a vector by turning it into an angle,
 * rounding that to whole steps and converting back. Both conversions apply the same 90 degree
 * shift, so a round trip keeps the direction.
 */
#include "game/frame/angle_util.h"

#include <cmath>
#include <numbers>

namespace game {

engine::Vector2 AngleUtil::PolarToCartesian(double angle, double radius) {
    double a = (angle - 90.0) * std::numbers::pi / 180.0;
    return {static_cast<float>(std::cos(a) * radius), static_cast<float>(std::sin(a) * radius)};
}

float AngleUtil::CartesianToAngle(engine::Vector2 v) {
    // 57.2958 rather than the exact 180/pi: snapped strokes are matched against it.
    return std::atan2(v.y, v.x) * 57.2958f + 90.0f;
}

float AngleUtil::RoundHalfToEven(float value) {
    float floor = std::floor(value);
    float frac = value - floor;
    if (frac < 0.5f) return floor;
    if (frac > 0.5f) return floor + 1.0f;
    return std::fmod(floor, 2.0f) == 0.0f ? floor : floor + 1.0f;
}

engine::Vector2 AngleUtil::ClampToDegrees(engine::Vector2 inputVector, float degreeClamp) {
    // With a clamp of 45, a vector at 100 degrees is 2.22 steps, rounds to 2 and comes back at 90.
    float steps = RoundHalfToEven(CartesianToAngle(inputVector) / degreeClamp);
    return PolarToCartesian(steps * degreeClamp, inputVector.Magnitude());
}

}  // namespace game
