// Arc-shaped obstacle tests built from a chain of short rays. A debug-line hook lets a
// development view draw each ray; the game itself leaves it empty. Depends on the
// engine's physics queries and math types.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/raycast_hit.h"

namespace game {

class PhysicsExtension {
public:
    // Casts `resolution` - 1 chords of the circle of `radius` around `center`, in the
    // plane of the local y and z axes of `rotation`, from -`angle` degrees (about the
    // local x axis) towards 0 in steps of `angle` / `resolution`, against the layers in
    // `layer`. The first chord that hits returns true with `hit`; with no hit `hit` is
    // cleared and the result is false. With `drawGizmo` each chord is passed to
    // debugLine: blue up to the hit point, red whole on a miss.
    static bool ArcCast(engine::Vector3 center, engine::Quaternion rotation, float angle, float radius, int resolution,
                        uint32_t layer, engine::RaycastHit& hit, bool drawGizmo);

    // How long a drawn chord stays on screen, seconds.
    static constexpr float GIZMO_DURATION = 10000.0f;
    // A debugging and test hook only (the game never sets it): receives (from, to,
    // colour, duration) for every drawn chord; empty by default.
    inline static std::function<void(engine::Vector3, engine::Vector3, engine::Color, float)> debugLine;
};

}  // namespace game
