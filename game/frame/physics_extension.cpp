// Arc casts over the engine's ray casts.
#include "game/frame/physics_extension.h"

#include "engine/physics/physics.h"

namespace game {

using engine::Quaternion;
using engine::Vector3;

bool PhysicsExtension::ArcCast(Vector3 center, Quaternion rotation, float angle, float radius, int resolution,
                               uint32_t layer, engine::RaycastHit& hit, bool drawGizmo) {
    const Vector3 arm = Vector3::Forward() * radius;
    // Below 2 there is no chord to cast, and the test also keeps 0 out of the division.
    if (resolution >= 2) {
        float stepAngle = angle / float(resolution);
        Quaternion step = Quaternion::AngleAxis(stepAngle, Vector3::Right());
        Vector3 chord = step * arm - arm;
        // All chords are equally long, so one length serves every ray; the extra 0.1 percent makes
        // neighbours overlap slightly, leaving no gap at the joints.
        float rayLength = chord.Magnitude() * 1.001f;
        Quaternion orientation = rotation * Quaternion::AngleAxis(-angle, Vector3::Right());
        // With angle 90 and resolution 3 the step is 30 degrees and two chords are cast, -90 to
        // -60 and -60 to -30; the last step to 0 is left out.
        for (int i = 1; i < resolution; ++i) {
            Vector3 start = center + orientation * arm;
            Quaternion next = orientation * step;
            Vector3 direction = (center + next * arm) - start;
            bool found = engine::Physics::Raycast(start, direction, hit, rayLength, layer);
            if (drawGizmo && debugLine) {
                if (found) debugLine(start, hit.point, engine::Color{0, 0, 1, 1}, GIZMO_DURATION);
                else debugLine(start, start + direction.Normalized() * rayLength, engine::Color{1, 0, 0, 1}, GIZMO_DURATION);
            }
            if (found) return true;
            orientation = next;
        }
    }
    hit.Clear();
    return false;
}

}  // namespace game
