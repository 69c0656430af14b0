// Two-dimensional gradient (Perlin) noise in 0..1, for jitter that moves smoothly: the
// shaking letters of a dialogue line. The same point always gives the same value, in
// every run and on every machine. Depends on the standard library only.
#pragma once

namespace game {

class PerlinNoise {
public:
    // Noise at (x, y), 0.5 at every whole-numbered point, and within 0..1 elsewhere.
    static float Sample(float x, float y);
};

}  // namespace game
