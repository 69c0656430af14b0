// Rigid bodies over Bullet's btRigidBody (see physics_world.cpp for the step).
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"

namespace engine {

using detail::PhysicsWorld;

Rigidbody::Rigidbody() = default;
Rigidbody::Rigidbody(const Rigidbody& other) = default;
// The proxy is tested first, so a component that never got one leaves the physics world untouched.
Rigidbody::~Rigidbody() {
    if (runtime.proxyData && runtime.proxyData->inWorld) PhysicsWorld::Get().RemoveBody(*this);
}

detail::BodyProxy& Rigidbody::EnsureProxy() {
    if (!runtime.proxyData) runtime.proxyData = std::make_unique<detail::BodyProxy>();
    return *runtime.proxyData;
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(*this); }
void Rigidbody::OnDisable() { PhysicsWorld::Get().RemoveBody(*this); }

namespace {
// Null when there is no proxy or its body is out of the world, even if a Bullet body still exists
// in it. The setters and getters rely on this to choose between the live body and the pending
// values or the transform.
btRigidBody* Body(const Rigidbody& rb) {
    auto* p = rb.proxy();
    return p && p->inWorld ? p->body.get() : nullptr;
}
}  // namespace

void Rigidbody::SetMass(float kg) {
    // The floor keeps the mass above zero: Bullet treats mass 0 as static, and AddForce divides an
    // impulse by it.
    massValue = std::max(kg, 0.0001f);
    if (Body(*this)) PhysicsWorld::Get().RebuildBody(*this);
}
void Rigidbody::SetUseGravity(bool value) {
    gravityOn = value;
    if (btRigidBody* b = Body(*this))
        b->setGravity(value && !kinematic ? ToBt(PhysicsWorld::Get().gravity) : btVector3(0, 0, 0));
}
void Rigidbody::SetIsKinematic(bool value) {
    if (kinematic == value) return;
    kinematic = value;
    if (Body(*this)) PhysicsWorld::Get().RebuildBody(*this);
}
// The zero angular factor cancels later torques but not spin the body already has, hence the
// explicit reset.
void Rigidbody::SetFreezeRotation(bool value) {
    noRotation = value;
    if (btRigidBody* b = Body(*this)) {
        b->setAngularFactor(value ? 0 : 1);
        if (value) b->setAngularVelocity(btVector3(0, 0, 0));
    }
}

Vector3 Rigidbody::velocity() const {
    if (btRigidBody* b = Body(*this)) return FromBt(b->getLinearVelocity());
    return runtime.pendingVelocity;
}
void Rigidbody::SetVelocity(Vector3 v) {
    if (btRigidBody* b = Body(*this)) {
        if (kinematic) return;
        b->setLinearVelocity(ToBt(v));
        // A sleeping body is not integrated, so without waking it the new velocity would have no
        // effect.
        b->activate(true);
    } else {
        runtime.pendingVelocity = v;
    }
}
Vector3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = Body(*this)) return FromBt(b->getAngularVelocity());
    return runtime.pendingAngularVelocity;
}
void Rigidbody::SetAngularVelocity(Vector3 w) {
    // Bullet does not apply the angular factor to a velocity set directly, so the freeze is
    // enforced here.
    if (noRotation) w = {};
    if (btRigidBody* b = Body(*this)) {
        if (kinematic) return;
        b->setAngularVelocity(ToBt(w));
        b->activate(true);
    } else {
        runtime.pendingAngularVelocity = w;
    }
}
// Reads the Bullet pose while in the world, so after MovePosition it gives the old place until the
// transforms are synced.
Vector3 Rigidbody::position() const {
    if (btRigidBody* b = Body(*this)) return FromBt(b->getWorldTransform().getOrigin());
    return transform()->position();
}
Quaternion Rigidbody::rotation() const {
    if (btRigidBody* b = Body(*this)) return FromBt(b->getWorldTransform().getRotation());
    return transform()->rotation();
}

// Outside the world Force and Acceleration are dropped, while the two instant modes build up in
// the pending velocity through SetVelocity.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    btRigidBody* b = Body(*this);
    if (kinematic) return;
    float m = massValue;
    switch (mode) {
        case ForceMode::Force:
            if (b) b->applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            // Bullet divides by mass again: at mass 2 an acceleration of 3 becomes a force of 6,
            // which yields 3.
            if (b) b->applyCentralForce(ToBt(force * m));
            break;
        case ForceMode::Impulse:
            // An impulse of 10 on mass 2 adds 5 to the velocity.
            SetVelocity(velocity() + force / m);
            break;
        case ForceMode::VelocityChange:
            SetVelocity(velocity() + force);
            break;
    }
    if (b) b->activate(true);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPosition, ForceMode mode) {
    btRigidBody* b = Body(*this);
    if (kinematic) return;
    // With no body there is no centre of mass to measure from, so only the linear part is kept.
    if (!b) {
        AddForce(force, mode);
        return;
    }
    // Bullet wants the offset from the centre of mass in world axes: a centre at x = 1 and a point
    // at x = 3 give 2.
    btVector3 rel = ToBt(worldPosition) - b->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: b->applyForce(ToBt(force), rel); break;
        case ForceMode::Acceleration: b->applyForce(ToBt(force * massValue), rel); break;
        case ForceMode::Impulse: b->applyImpulse(ToBt(force), rel); break;
        case ForceMode::VelocityChange: b->applyImpulse(ToBt(force * massValue), rel); break;
    }
    b->activate(true);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    btRigidBody* b = Body(*this);
    if (kinematic || !b) return;
    switch (mode) {
        case ForceMode::Force: b->applyTorque(ToBt(torque)); break;
        case ForceMode::Acceleration:
            // Inverting the inverse inertia gives the inertia itself, so Bullet's own
            // multiplication by the inverse leaves the requested angular acceleration.
            b->applyTorque(b->getInvInertiaTensorWorld().inverse() * ToBt(torque));
            break;
        case ForceMode::Impulse: b->applyTorqueImpulse(ToBt(torque)); break;
        case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + ToBt(torque)); break;
    }
    b->activate(true);
}

void Rigidbody::MovePosition(Vector3 p) { transform()->SetPosition(p); }
void Rigidbody::MoveRotation(Quaternion q) { transform()->SetRotation(q); }

// A body outside the world counts as not sleeping.
bool Rigidbody::IsSleeping() const {
    btRigidBody* b = Body(*this);
    return b && !b->isActive();
}
void Rigidbody::WakeUp() {
    if (btRigidBody* b = Body(*this)) b->activate(true);
}

}  // namespace engine
