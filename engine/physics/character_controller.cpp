// Collide-and-slide movement of the character capsule over Bullet's convex sweeps.
//
// The capsule is swept inflated by the skin width, so stopping at a sweep's hit leaves
// the real capsule that far from the surface. A move runs three passes: up (the jump
// part of the motion, or the step offset when walking on ground), across (the
// horizontal part), and down (the fall part plus whatever the up pass climbed). Each
// pass stops at a hit and carries on with the rest of its motion projected onto the
// surface, a few times at most. Walkable ground ends the down pass; the across pass
// climbs walkable slopes but treats steeper ones as walls, so it never climbs them.
#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics_callbacks.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using detail::ChildIndex;
using detail::FilteredCallback;
using detail::PhysicsWorld;
using detail::QueryFilter;
using detail::WorldHitNormal;

// Moves a character by working on a local position and committing it once at the end. Move first
// pushes the capsule out of overlaps, runs its sweep passes, pushes out again, then writes the
// transform and the Bullet object together. The grounded result kept in lastMove decides whether
// the next call may step up, so consecutive moves depend on one another. Hits are collected during
// the passes and delivered only after the new state is stored.
Rigidbody* ControllerColliderHit::rigidbody() const {
    Collider* c = collider();
    return c ? c->attachedRigidbody() : nullptr;
}
Transform* ControllerColliderHit::transform() const {
    Collider* c = collider();
    return c ? c->transform() : nullptr;
}

CharacterController::CharacterController() = default;

// Stores the magnitude of a negative height. A height below twice the radius is kept as given and
// raised only where a capsule is built.
void CharacterController::SetHeight(float h) {
    heightValue = std::max(std::fabs(h), 0.0f);
    ShapeChanged();
}
void CharacterController::SetRadius(float r) {
    radiusValue = std::fabs(r);
    ShapeChanged();
}
void CharacterController::SetCenter(Vector3 c) {
    centerValue = c;
    ShapeChanged();
}

// Bullet's capsule height leaves out the round caps: radius 0.5 and height 2 give a middle section
// of 1. A height below the diameter gives 0, a sphere.
void CharacterController::BuildShape(detail::ShapeBuild& out, Vector3) const {
    float h = std::max(heightValue, 2 * radiusValue);
    out.shape = std::make_unique<btCapsuleShape>(radiusValue, h - 2 * radiusValue);
}

namespace {

// Bounds the sweeps per pass, so a capsule caught between several surfaces cannot loop on; motion
// left after the last one is dropped.
constexpr int MAX_SLIDES = 5;
constexpr float MIN_MOVE = 1e-6f;
// Gap left before a surface, so the next sweep does not start in contact with it.
constexpr float SWEEP_BACKOFF = 0.001f;

enum class Pass { Up, Across, Down };

// Keeps the nearest hit that opposes the motion; obj stays null when nothing blocks the way.
struct SweepResult final : FilteredCallback<btCollisionWorld::ConvexResultCallback> {
    btVector3 dir;
    const btCollisionObject* obj = nullptr;
    int child = -1;
    btVector3 point, normal;
    SweepResult(const PhysicsWorld& w, const QueryFilter& f, btVector3 d) : FilteredCallback(w, f), dir(d) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // The normal must be in world space before it is compared with dir, which is a world
        // direction.
        btVector3 n = WorldHitNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace);
        // Surfaces the capsule slides along or moves away from do not stop it.
        if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
        // Lowering the fraction makes Bullet disregard later hits farther along the sweep. The
        // rejected case above leaves it unchanged, so a surface behind can still count.
        m_closestHitFraction = r.m_hitFraction;
        obj = r.m_hitCollisionObject;
        child = ChildIndex(r.m_localShapeInfo);
        point = r.m_hitPointLocal;
        normal = n.normalized();
        return r.m_hitFraction;
    }
};

// Gathers one push per overlapping object, the deepest one. Adding up several contact points of
// the same floor would lift the capsule too far: two points 0.01 deep should count as 0.01, not
// 0.02.
struct PenetrationProbe final : FilteredCallback<btCollisionWorld::ContactResultCallback> {
    const btCollisionObject* probe;
    struct Push {
        const btCollisionObject* obj;
        btVector3 dir;
        float depth;
    };
    std::vector<Push> pushes;
    PenetrationProbe(const PhysicsWorld& w, const QueryFilter& f, const btCollisionObject* p)
        : FilteredCallback(w, f), probe(p) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet reports overlap as a negative distance.
        float depth = -float(cp.getDistance());
        if (depth <= 0.002f) return 0;
        bool probeIs0 = w0->getCollisionObject() == probe;
        // Bullet's normal points from B towards A, so it is flipped when the probe is B; dir then
        // leads out of the other object.
        btVector3 dir = probeIs0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
        for (auto& p : pushes)
            if (p.obj == other) {
                if (depth > p.depth) p = {other, dir, depth};
                return 0;
            }
        pushes.push_back({other, dir, depth});
        return 0;
    }
};

}  // namespace

// The early returns leave position, lastMove and its grounded state as they were. A motion shorter
// than minMoveDistance is dropped, not saved up for the next call.
CollisionFlags CharacterController::Move(Vector3 motion) {
    if (!isActiveAndEnabled()) return CollisionFlags::None;
    PhysicsWorld& world = PhysicsWorld::Get();
    detail::ColliderProxy* p = proxy();
    if (!p || !p->object) return CollisionFlags::None;
    if (motion.Magnitude() < minMoveDistance) return CollisionFlags::None;
    world.SyncTransforms(false);
    world.EnsureShape(*this);

    float r = radiusValue;
    float h = std::max(heightValue, 2 * r);
    // Only the radius grows, which widens the capsule by skinWidth in every direction, caps
    // included.
    btCapsuleShape sweepShape(r + skinWidth, h - 2 * r);
    QueryFilter filter;
    filter.hitTriggers = false;
    // Without this the sweep would meet the controller's own collision object.
    filter.ignore = p->object.get();
    filter.ignoreLayerOf = gameObject()->layer;
    // A surface is walkable when its normal's y reaches the cosine of the slope limit, about 0.707
    // at 45 degrees. The small allowance keeps a slope exactly at the limit walkable despite
    // rounding.
    float walkableY = std::cos(Mathf::Clamp(slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad) - 1e-4f;

    Vector3 start = transform()->position();
    Vector3 pos = start;
    CollisionFlags flags = CollisionFlags::None;
    std::vector<ControllerColliderHit> hits;

    // Moves pos out of overlaps in at most four rounds, because leaving one object may push the
    // capsule into another.
    auto depenetrate = [&]() {
        btCollisionObject probe;
        probe.setCollisionShape(&sweepShape);
        for (int i = 0; i < 4; ++i) {
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos + centerValue)));
            PenetrationProbe cb(world, filter, &probe);
            world.bullet().contactTest(&probe, cb);
            if (cb.pushes.empty()) return;
            btVector3 total(0, 0, 0);
            // Leaves 0.001 of overlap, under the probe's 0.002 threshold, so the loop can settle:
            // a depth of 0.05 is pushed by 0.049.
            for (auto& push : cb.pushes) total += push.dir * (push.depth - SWEEP_BACKOFF);
            pos += FromBt(total);
        }
    };

    // With a limit of 45 degrees, a normal y of 0.8 is Below, 0.5 is Sides and -0.6 is Above.
    auto classify = [&](Vector3 n) {
        if (n.y >= walkableY) return CollisionFlags::Below;
        if (n.y <= -0.5f) return CollisionFlags::Above;
        return CollisionFlags::Sides;
    };

    // Advances the shared pos by sweeping and sliding. With report false, flags and hits stay
    // untouched, so the step climb does not show up as a contact.
    auto runPass = [&](Vector3 delta, Pass pass, bool report) {
        Vector3 remaining = delta;
        Vector3 original = delta;
        for (int i = 0; i < MAX_SLIDES; ++i) {
            float len = remaining.Magnitude();
            if (len < MIN_MOVE) return;
            Vector3 dir = remaining / len;
            btTransform from(btQuaternion::getIdentity(), ToBt(pos + centerValue));
            btTransform to(btQuaternion::getIdentity(), ToBt(pos + centerValue + remaining));
            SweepResult cb(world, filter, ToBt(dir));
            world.bullet().convexSweepTest(&sweepShape, from, to, cb);
            if (!cb.obj) {
                pos += remaining;
                return;
            }
            // For len 1 and a hit at 0.3 the capsule travels 0.299. The lower bound of 0 stops a
            // very near hit from moving it backwards.
            float travel = std::max(0.0f, float(cb.m_closestHitFraction) * len - SWEEP_BACKOFF);
            pos += dir * travel;
            Vector3 n = FromBt(cb.normal);
            CollisionFlags side = classify(n);
            if (report) {
                flags = flags | side;
                Collider* c = world.ResolveCollider(cb.obj, cb.child);
                // Records a collider once per Move, with the details of its first reported
                // contact; flags still gather every reported side.
                bool known = std::any_of(hits.begin(), hits.end(), [&](const ControllerColliderHit& hh) { return hh.collider() == c; });
                if (c && !known) {
                    ControllerColliderHit hit;
                    hit.controller = this;
                    hit.colliderRef = Ref<Collider>(c);
                    hit.point = FromBt(cb.point);
                    hit.normal = n;
                    hit.moveDirection = dir;
                    hit.moveLength = len;
                    hits.push_back(hit);
                }
            }
            remaining = dir * (len - travel);
            // Ending here keeps the capsule from sliding down walkable slopes. On steeper ground
            // the pass goes on, and the projection carries it downhill.
            if (pass == Pass::Down && side == CollisionFlags::Below) return;  // landed
            // A nearly level ceiling ends the rise; under a slanted one the capsule may slide on.
            if (pass == Pass::Up && side == CollisionFlags::Above && std::fabs(n.y) > 0.99f) return;
            Vector3 plane = n;
            if (pass == Pass::Across && side != CollisionFlags::Below) {
                // Steep ground and walls block sideways; they are never climbed.
                Vector3 flat{n.x, 0, n.z};
                // Dropping y from the normal keeps the slide level. Motion (1, 0, 0) against
                // normal (-0.8, 0.6, 0) would become (0.36, 0.48, 0) and climb; with the flat
                // normal (-1, 0, 0) nothing is left.
                if (flat.SqrMagnitude() > 1e-6f) plane = flat.Normalized();
            }
            remaining = remaining - plane * Vector3::Dot(remaining, plane);
            if (Vector3::Dot(remaining, original) <= 0) return;  // would turn back: stop in the corner
        }
    };

    depenetrate();
    // Holds the previous move's result, which is overwritten further down.
    bool wasGrounded = lastMove.grounded;
    Vector3 across{motion.x, 0, motion.z};
    float stepUp = 0;
    if (motion.y > 0) {
        runPass({0, motion.y, 0}, Pass::Up, true);
    } else if (wasGrounded && stepOffset > 0 && across.SqrMagnitude() > 0) {
        float before = pos.y;
        runPass({0, stepOffset, 0}, Pass::Up, false);
        // Measures the climb achieved, since a low ceiling may cut it short of stepOffset; the
        // down pass must give back exactly this much.
        stepUp = pos.y - before;
    }
    runPass(across, Pass::Across, true);
    // Falling 0.05 after a climb of 0.3 sweeps down 0.35, so the capsule settles on a step or
    // returns to the floor. At 0 the pass is skipped, and ground is reported only if an earlier
    // pass hit it.
    float down = (motion.y < 0 ? -motion.y : 0) + stepUp;
    if (down > 0) runPass({0, -down, 0}, Pass::Down, true);
    depenetrate();

    transform()->SetPosition(pos);
    // The Bullet object and its bounding box are updated at once, so later queries find the
    // capsule at its new place. The object sits at pos plus the centre offset, the transform at
    // pos alone.
    p->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos + centerValue)));
    world.bullet().updateSingleAabb(p->object.get());
    p->lastPos = transform()->position();
    p->lastRot = transform()->rotation();

    float dt = Time::deltaTime();
    // Velocity comes from the distance covered, including pushes out of overlaps, not from the
    // requested motion. A zero dt gives zero instead of a division by zero.
    lastMove.lastVelocity = dt > 0 ? (pos - start) / dt : Vector3{};
    lastMove.lastFlags = flags;
    lastMove.grounded = HasFlag(flags, CollisionFlags::Below);

    // Runs after pos and lastMove are stored, so callbacks see the finished move. The collider is
    // looked up again per hit, and a hit without one is skipped.
    for (const ControllerColliderHit& hit : hits) {
        if (!hit.collider()) continue;
        if (onColliderHit) onColliderHit(hit);
        if (GameObject* go = gameObject())
            for (Component* comp : go->AllComponents())
                if (comp->isActiveAndEnabled())
                    if (auto* cb = dynamic_cast<PhysicsCallbacks*>(comp)) cb->OnControllerColliderHit(hit);
    }
    return flags;
}

}  // namespace engine
