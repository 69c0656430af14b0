// Wall probe for wall jumps.
#include "game/player/wall_hit_manager.h"

namespace game {

// Casts along dirs in array order and takes the first hit, not the nearest. Without mainT it
// probes from its own transform. After a miss, wallHit still holds the last successful hit.
bool WallHitManager::TryGetWallHit(engine::Vector3& wallHitNormal) {
    engine::Transform* body = mainT.Get();
    if (!body) body = transform();
    engine::Vector3 origin = body->position() + engine::Vector3::Up() * yOffset;
    for (const engine::Vector3& dir : dirs) {
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(origin, dir, hit, WALL_REACH, layerMask)) {
            wallHit = hit;
            wallHitNormal = hit.normal;
            return true;
        }
    }
    wallHitNormal = {};
    return false;
}

}  // namespace game
