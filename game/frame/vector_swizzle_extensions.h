// Copies of vectors with one component replaced or shifted, for terse position tweaks.
// Pure maths over the engine's vector types.
#pragma once

#include "engine/math/vector.h"

namespace game {

class VectorSwizzleExtensions {
public:
    static constexpr engine::Vector3 SetX(engine::Vector3 v, float x) { return {x, v.y, v.z}; }
    static constexpr engine::Vector3 SetY(engine::Vector3 v, float y) { return {v.x, y, v.z}; }
    static constexpr engine::Vector2 SetX(engine::Vector2 v, float x) { return {x, v.y}; }
    static constexpr engine::Vector2 SetY(engine::Vector2 v, float y) { return {v.x, y}; }
    static constexpr engine::Vector3 AddY(engine::Vector3 v, float y) { return {v.x, v.y + y, v.z}; }
    static constexpr engine::Vector3 AddZ(engine::Vector3 v, float z) { return {v.x, v.y, v.z + z}; }
};

}  // namespace game
