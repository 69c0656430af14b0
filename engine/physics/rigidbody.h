// Rigid bodies: objects that the physics step moves. A Rigidbody makes the colliders on
// its own object (trigger colliders excepted, which just ride along) into one moving
// body; after each step the body's pose is written to the object's transform, and a
// transform moved by code teleports the body. A kinematic body is moved only by code
// and pushes dynamic bodies. Removing the component (or disabling it) removes the body;
// its colliders stay where they are as static obstacles. Drag and angular drag slow the
// body by 1 / (1 + drag × step) each step. Main thread only. Depends on the object model.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

namespace detail {
struct BodyProxy;
}

enum class ForceMode {
    Force,           // mass × distance / time², applied over the next step
    Acceleration,    // distance / time², over the next step, mass ignored
    Impulse,         // mass × distance / time, at once
    VelocityChange,  // distance / time, at once, mass ignored
};

class Rigidbody : public Clonable<Rigidbody> {
public:
    Rigidbody();
    Rigidbody(const Rigidbody& other);  // defined where the proxy type is complete
    ~Rigidbody() override;

    float mass() const { return massValue; }
    void SetMass(float kg);  // values <= 0 become 0.0001
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity() const { return gravityOn; }
    void SetUseGravity(bool value);
    bool isKinematic() const { return kinematic; }
    void SetIsKinematic(bool value);
    bool freezeRotation() const { return noRotation; }
    void SetFreezeRotation(bool value);

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;  // radians per second, world axes
    void SetAngularVelocity(Vector3 w);
    Vector3 position() const;
    Quaternion rotation() const;

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 worldPosition, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    // Moves a kinematic body (teleports a dynamic one) to a world pose.
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);
    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

    // ---- physics world use ----
    detail::BodyProxy* proxy() const { return runtime.proxyData.get(); }
    detail::BodyProxy& EnsureProxy();
    // The physics state: a clone starts at rest and enters the world on its own.
    struct Runtime {
        std::unique_ptr<detail::BodyProxy> proxyData;
        // Velocity and forces set while the body is not in the world wait here.
        Vector3 pendingVelocity, pendingAngularVelocity;
    };
    ResetOnCopy<Runtime> runtime;

private:
    float massValue = 1.0f;
    bool gravityOn = true;
    bool kinematic = false;
    bool noRotation = false;
};

}  // namespace engine
