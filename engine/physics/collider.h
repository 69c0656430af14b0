// Colliders: the shapes that physics queries hit and rigid bodies collide with. A
// collider on an object without a Rigidbody is a static or moving obstacle: it follows
// its object's transform (moves are picked up at the next physics step or query
// frame, or at once with Physics::SyncTransforms). Colliders on an object with a
// Rigidbody form that body's shape. A trigger collider is a volume that nothing
// collides with; it reports overlaps instead (physics_callbacks.h). World scale is
// baked into the shape and rebuilt when it changes. The collider's layer is its
// object's layer. Main thread only. Depends on the object model; its Bullet side lives
// in physics_world.cpp, out of sight of callers.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/math/vector.h"

class btCollisionShape;

namespace engine {

class Rigidbody;

namespace detail {
struct ColliderProxy;
struct ShapeBuild;
}  // namespace detail

class Collider : public Component {
public:
    Collider();
    Collider(const Collider& other);  // defined where the proxy type is complete
    ~Collider() override;

    bool isTrigger() const { return trigger; }
    void SetTrigger(bool value);
    // The enabled Rigidbody on this object, or nullptr.
    Rigidbody* attachedRigidbody() const;
    // The collider's centre in world space.
    Vector3 WorldCenter() const;

    void OnEnable() override;
    void OnDisable() override;

    // ---- physics world use ----
    // Builds the shape for the given world scale (absolute values).
    virtual void BuildShape(detail::ShapeBuild& out, Vector3 scale) const = 0;
    // Offset of the shape's centre from the object's origin, in local (unscaled) units.
    virtual Vector3 LocalCenter() const { return {}; }
    // False for shapes sized in world units whatever their object's scale.
    virtual bool ScaleApplies() const { return true; }
    detail::ColliderProxy* proxy() const { return proxyData.get(); }
    detail::ColliderProxy& EnsureProxy();

protected:
    // Subclasses call this after a change of size so the shape is rebuilt.
    void ShapeChanged();

private:
    bool trigger = false;
    // The physics state: a clone registers with the world on its own.
    ResetOnCopy<std::unique_ptr<detail::ColliderProxy>> proxyData;
};

}  // namespace engine
