// The character capsule: an upright capsule collider moved by code, not by the physics
// step. Move(displacement) sweeps it through the world with collide-and-slide in three
// passes (up by the step offset, across, then down again), so it climbs steps up to
// `stepOffset`, walks slopes up to `slopeLimit` degrees, slides along walls and steeper
// slopes, and stops `skinWidth` short of every surface. It returns which sides touched
// something, keeps the grounded state (the last move touched walkable ground below) and
// the velocity of the last move, and reports every collider it touched (the
// onColliderHit callback and OnControllerColliderHit on this object's components).
// Triggers are passed through (they still see the capsule). `height` includes the caps,
// `center` is the capsule's centre in the object's local space; both are in world units
// (the object's scale does not apply). A disabled controller does not move and is not
// hit. Main thread only. Depends on the object model and collider.h.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/physics/collider.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

// Which sides of the capsule touched something during a move.
enum class CollisionFlags : uint32_t {
    None = 0,
    Sides = 1,
    Above = 2,
    Below = 4,
};
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return CollisionFlags(uint32_t(a) | uint32_t(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return CollisionFlags(uint32_t(a) & uint32_t(b));
}
constexpr bool HasFlag(CollisionFlags set, CollisionFlags flag) { return (uint32_t(set) & uint32_t(flag)) != 0; }

class CharacterController;

// One contact found during a move.
struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Ref<Collider> colliderRef;
    Vector3 point;      // world contact point
    Vector3 normal;     // surface normal there
    Vector3 moveDirection;  // direction of the pass that touched it
    float moveLength = 0;   // length of that pass's remaining motion
    Collider* collider() const { return colliderRef.Get(); }
    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

class CharacterController : public Clonable<CharacterController, Collider> {
public:
    CharacterController();

    // Moves by `motion` (world units) with collision; returns the sides touched.
    CollisionFlags Move(Vector3 motion);

    bool isGrounded() const { return lastMove.grounded; }
    CollisionFlags collisionFlags() const { return lastMove.lastFlags; }
    // World displacement of the last move divided by the frame time it was made in.
    Vector3 velocity() const { return lastMove.lastVelocity; }

    float height() const { return heightValue; }
    float radius() const { return radiusValue; }
    Vector3 center() const { return centerValue; }
    void SetHeight(float h);   // whole length; never less than twice the radius
    void SetRadius(float r);
    void SetCenter(Vector3 c);
    float stepOffset = 0.3f;   // tallest step climbed without jumping
    float slopeLimit = 45.0f;  // steepest walkable slope, degrees
    float skinWidth = 0.02f;   // gap kept to every surface
    float minMoveDistance = 0.0f;  // moves shorter than this are skipped

    // Called for every collider touched during a move, before Move returns.
    std::function<void(const ControllerColliderHit&)> onColliderHit;

    void BuildShape(detail::ShapeBuild& out, Vector3 scale) const override;
    Vector3 LocalCenter() const override { return centerValue; }
    bool ScaleApplies() const override { return false; }

private:
    // The last move's outcome: a clone has not moved yet.
    struct Motion {
        bool grounded = false;
        CollisionFlags lastFlags = CollisionFlags::None;
        Vector3 lastVelocity;
    };
    ResetOnCopy<Motion> lastMove;
    float heightValue = 2.0f;
    float radiusValue = 0.5f;
    Vector3 centerValue{};
};

}  // namespace engine
