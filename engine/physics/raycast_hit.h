// The result of a ray or shape cast: where the cast stopped, the surface normal there,
// how far the cast travelled, and what it hit. A hit names its collider through a
// handle, so a hit kept past the frame reads as empty once the collider is gone.
// Depends on the math types and object handles only.
#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// How a query treats trigger volumes.
enum class QueryTriggerInteraction {
    UseGlobal,  // as Physics::queriesHitTriggers says
    Ignore,
    Collide,
};

struct RaycastHit {
    Vector3 point;     // world point of contact
    Vector3 normal;    // world surface normal at the contact, pointing back towards the cast
    float distance = 0;  // how far the ray (or the shape's centre) travelled to the contact
    Ref<Collider> colliderRef;

    Collider* collider() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
    explicit operator bool() const { return collider() != nullptr; }
    // Back to the empty hit (all zeros, no collider).
    void Clear() { *this = RaycastHit{}; }
};

}  // namespace engine
