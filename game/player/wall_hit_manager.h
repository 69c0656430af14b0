// WallHitManager: finds a wall beside the airborne player for wall jumps by probing
// eight fixed horizontal world directions from just above the body. Main thread only.
// Depends on the engine's physics queries.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"

namespace game {

class WallHitManager : public engine::Clonable<WallHitManager> {
public:
    engine::Ref<engine::Transform> mainT;
    float yOffset = 1.0f;
    uint32_t layerMask = engine::Physics::DEFAULT_RAYCAST_LAYERS;
    engine::RaycastHit wallHit;

    static constexpr float WALL_REACH = 0.8f;
    // Probed in this order; fixed in world space.
    static constexpr std::array<engine::Vector3, 8> dirs{{{0, 0, 1},
                                                         {0.5f, 0, 0.5f},
                                                         {1, 0, 0},
                                                         {0.5f, 0, -0.5f},
                                                         {0, 0, -1},
                                                         {-0.5f, 0, -0.5f},
                                                         {-1, 0, 0},
                                                         {-0.5f, 0, 0.5f}}};

    // The first wall within reach: its normal and true; otherwise zero and false.
    bool TryGetWallHit(engine::Vector3& wallHitNormal);

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainT);
    }
};

}  // namespace game
