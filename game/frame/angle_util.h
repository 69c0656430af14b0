// Angles on the screen plane in degrees: 0 points along -y, 90 along +x, 180 along +y,
// growing counter-clockwise with y up. Used to snap painting strokes to fixed directions.
// Pure maths over the engine's vector type.
#pragma once

#include "engine/math/vector.h"

namespace game {

class AngleUtil {
public:
    // The point at `radius` in direction `angle` (degrees), computed in double precision.
    static engine::Vector2 PolarToCartesian(double angle, double radius);
    // The direction of `v` in degrees, from -90 to 270.
    static float CartesianToAngle(engine::Vector2 v);
    // `inputVector` turned to the nearest multiple of `degreeClamp` degrees (halves go to
    // the even multiple), keeping its length.
    static engine::Vector2 ClampToDegrees(engine::Vector2 inputVector, float degreeClamp);
    // Nearest whole number, halves to the even neighbour, whatever the FPU rounding mode.
    static float RoundHalfToEven(float value);
};

}  // namespace game
