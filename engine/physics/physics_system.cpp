// The physics step in the engine's frame.
#include "engine/physics/physics_system.h"

#include "engine/physics/physics.h"

namespace engine {

void PhysicsSystem::PhysicsStep(float dt) { Physics::Simulate(dt); }

}  // namespace engine
