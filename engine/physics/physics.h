// Physics queries and settings: ray casts, sphere casts, overlap tests, gravity, and
// which layers collide. Queries see every enabled collider whose object's layer is in
// the mask. A cast that starts inside a collider does not report that collider (so a
// ray from inside the player's capsule sees past it). Directions need not be unit
// length; a zero direction or a negative distance finds nothing. Distances are world
// units; an infinite distance is capped at MAX_DISTANCE. Main thread only. Depends on
// the math types and raycast_hit.h; Bullet stays behind physics_world.cpp.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/math/ray.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

class Collider;

class Physics {
public:
    static constexpr float INFINITY_DISTANCE = std::numeric_limits<float>::infinity();
    static constexpr float MAX_DISTANCE = 1.0e5f;
    static constexpr uint32_t ALL_LAYERS = 0xFFFFFFFFu;
    // Every layer but "Ignore Raycast" (2).
    static constexpr uint32_t DEFAULT_RAYCAST_LAYERS = ~(1u << 2);

    // Closest hit along a ray.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = INFINITY_DISTANCE,
                        uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = INFINITY_DISTANCE,
                        uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
    }
    // Whether anything is hit.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = INFINITY_DISTANCE,
                        uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along a ray, nearest first (one per collider).
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = INFINITY_DISTANCE,
                                              uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The nearest hits that fit into `results`; returns how many were written.
    static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = INFINITY_DISTANCE,
                               uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // From `start` to `end`.
    static bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit, uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Sweeps a sphere of `radius` from `origin` along `direction`; the hit's distance is
    // how far the sphere's centre travelled, its point the contact on the surface.
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = INFINITY_DISTANCE, uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = INFINITY_DISTANCE,
                           uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, layerMask, triggers);
    }

    // Colliders overlapping a sphere, in registration order.
    static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, uint32_t layerMask = ALL_LAYERS,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(Vector3 center, float radius, uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Acceleration of every body with gravity on, and of the character in the game's
    // own fall (default (0, -9.81, 0)).
    static Vector3 gravity();
    static void SetGravity(Vector3 g);
    // Whether queries with UseGlobal hit trigger volumes (default true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);
    // Bodies on these two layers pass through each other (and the character capsule
    // passes through colliders on layers ignored against its own).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // Pushes every transform change to the physics world now (otherwise changes are
    // picked up at the next step and at the first query of each frame).
    static void SyncTransforms();
    // Advances the simulation by one step of `dt` seconds: bodies move, transforms are
    // written, trigger callbacks run. PhysicsSystem calls it from the fixed step.
    static void Simulate(float dt);
    // Back to defaults: gravity, trigger queries, the layer matrix.
    static void ResetSettings();
};

}  // namespace engine
