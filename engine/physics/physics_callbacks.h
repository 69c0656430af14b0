// Physics notifications for components. A component that wants them derives from
// PhysicsCallbacks next to Component and overrides what it needs; the physics world
// finds it on the objects involved. Trigger messages go to the components of both the
// trigger's object and the other collider's object, after each physics step, in the
// order the pairs were first seen. Controller hits go to the components of the object
// that carries the CharacterController, during its Move. Depends on nothing but
// forward declarations.
#pragma once

namespace engine {

class Collider;
struct ControllerColliderHit;

class PhysicsCallbacks {
public:
    virtual ~PhysicsCallbacks() = default;
    // `other` started, keeps, or stopped overlapping a trigger volume (either this
    // object's trigger, or a trigger that this object's collider is inside).
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    // This object's character capsule touched a collider while moving.
    virtual void OnControllerColliderHit(const ControllerColliderHit& hit) { (void)hit; }
};

}  // namespace engine
