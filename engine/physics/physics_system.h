// The physics world's place in the frame: an EngineSystem whose fixed-step hook runs
// one simulation step (after FixedUpdate, see engine/core/engine.h). The world itself
// exists from the first collider on, so scenes and tests can build colliders and run
// queries without an engine. Depends on engine.h and physics.h.
#pragma once

#include "engine/core/engine.h"

namespace engine {

class PhysicsSystem final : public EngineSystem {
public:
    void PhysicsStep(float dt) override;
};

}  // namespace engine
