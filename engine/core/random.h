// The engine's global random generator: one seedable xorshift128 stream shared by all
// callers, so that a seeded run repeats exactly. Until something seeds it, it starts from
// DEFAULT_SEED, the same in every process (tests and replays rely on that); a program
// that plays for real seeds it from the system at start (InitStateFromSystem), or every
// player would draw the same sequence. Main thread only (it keeps no lock).
// Depends only on the math types and the standard library's entropy source.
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

    static constexpr int DEFAULT_SEED = 0x5eed1234;

    static void InitState(int seed);
    // Seeds from the system's entropy source, mixed with the clock where that source is
    // weak; returns the seed, so a run can be told and then repeated with InitState.
    static int InitStateFromSystem();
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
