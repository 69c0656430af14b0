// The engine's global random generator: one seedable xorshift128 stream shared by all
// callers, so that a seeded run repeats exactly. Main thread only (it keeps no lock).
// Depends only on the math types.
#pragma once

#include <cstdint>

#include "engine/math/vector.h"

namespace engine {

class Random {
public:
    // The generator's whole state; saving and restoring it replays the same draws.
    struct State {
        uint32_t s0, s1, s2, s3;
        bool operator==(const State&) const = default;
    };

    static void InitState(int seed);
    static State GetState();
    static void SetState(State state);

    // Uniform integer in [min, max); min when max <= min.
    static int Range(int min, int max);
    // Uniform float in [min, max], both ends included; with max < min the roles swap.
    static float Range(float min, float max);
    // Uniform float in [0, 1], both ends included.
    static float value();
    // Uniform point in the disc / ball of radius 1.
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    // Uniform direction: a point on the sphere of radius 1.
    static Vector3 onUnitSphere();

    // The next raw 32 bits of the stream.
    static uint32_t NextUInt();
};

}  // namespace engine
