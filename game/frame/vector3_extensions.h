// Plane-side tests on 3-vectors. Pure maths over the engine's vector type.
#pragma once

#include "engine/math/vector.h"

namespace game {

class Vector3Extensions {
public:
    // True when `p` lies on the side of the plane through `o` with normal `n` that `n`
    // points to, or on the plane itself.
    static constexpr bool IsAbovePlane(engine::Vector3 p, engine::Vector3 n, engine::Vector3 o) {
        return engine::Vector3::Dot(p - o, n) >= 0.0f;
    }
};

}  // namespace game
