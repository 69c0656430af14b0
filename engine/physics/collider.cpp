// Collider registration with the physics world.
#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

// Ties a collider's life and edits to the physics world: enabling adds it, disabling removes it,
// and trigger or size changes go out through ColliderChanged. Its physics state sits in a proxy
// that EnsureProxy creates on first use.
Collider::Collider() = default;
Collider::Collider(const Collider& other) = default;
Collider::~Collider() {
    // Covers destruction while still registered. The subclass part is already gone here, so the
    // removal cannot rely on BuildShape.
    if (proxyData && proxyData->registered) detail::PhysicsWorld::Get().RemoveCollider(*this);
}

detail::ColliderProxy& Collider::EnsureProxy() {
    if (!proxyData) proxyData = std::make_unique<detail::ColliderProxy>();
    return *proxyData;
}

void Collider::SetTrigger(bool value) {
    if (trigger == value) return;
    trigger = value;
    detail::PhysicsWorld::Get().ColliderChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    Rigidbody* rb = GetComponent<Rigidbody>();
    return rb && rb->enabled() ? rb : nullptr;
}

Vector3 Collider::WorldCenter() const {
    Vector3 pos;
    Quaternion rot;
    detail::PhysicsWorld::ShapePose(*this, pos, rot);
    return pos;
}

void Collider::OnEnable() { detail::PhysicsWorld::Get().AddCollider(*this); }
void Collider::OnDisable() { detail::PhysicsWorld::Get().RemoveCollider(*this); }

void Collider::ShapeChanged() {
    // Without a proxy there is nothing to refresh; the new size just waits in the fields.
    if (proxyData) detail::PhysicsWorld::Get().ColliderChanged(*this);
}

}  // namespace engine
