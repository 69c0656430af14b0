// Physics queries over the Bullet world.
#include "engine/physics/physics.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using detail::ChildIndex;
using detail::FilteredCallback;
using detail::PhysicsWorld;
using detail::QueryFilter;
using detail::WorldHitNormal;

// Answers ray, sphere-sweep and overlap questions against the Bullet world. A query checks its
// input, brings transforms up to date, runs a Bullet test with a collector that filters and stores
// contacts, and then resolves the stored Bullet objects back to colliders. The ray entry points
// all end in CastRay, which returns hits sorted by distance; the settings at the end read and
// write the shared PhysicsWorld that the queries use.
Collider* RaycastHit::collider() const { return colliderRef.Get(); }
Transform* RaycastHit::transform() const {
    Collider* c = collider();
    return c ? c->transform() : nullptr;
}
// The body is looked up at call time, so it is null once the collider is gone or its Rigidbody is
// disabled.
Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider();
    return c ? c->attachedRigidbody() : nullptr;
}

namespace {

// An explicit Collide wins over the world setting; UseGlobal takes whatever `hitTriggers` holds at
// the time of the query.
QueryFilter MakeFilter(uint32_t mask, QueryTriggerInteraction triggers) {
    QueryFilter f;
    f.layerMask = mask;
    f.hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                    (triggers == QueryTriggerInteraction::UseGlobal && PhysicsWorld::Get().hitTriggers);
    return f;
}

// Clamps the distance and normalises the direction; false when the query is empty.
bool Prepare(Vector3& direction, float& maxDistance) {
    // Written as a negated comparison so that NaN is refused along with negative distances.
    if (!(maxDistance >= 0)) return false;
    // An infinite distance is cut here, because an infinite end point would break the arithmetic
    // of the cast.
    if (maxDistance > Physics::MAX_DISTANCE) maxDistance = Physics::MAX_DISTANCE;
    float len = direction.Magnitude();
    // A direction this short cannot be normalised reliably, so the query counts as empty.
    if (len < 1e-8f) return false;
    direction = direction / len;
    return true;
}

// Gathers ray contacts in one of two modes. With `all` set it keeps every accepted contact;
// otherwise `hits` holds at most one entry, the nearest so far.
struct RayCollector final : FilteredCallback<btCollisionWorld::RayResultCallback> {
    bool all;
    btVector3 from, to;
    struct Found {
        const btCollisionObject* obj;
        int child;
        float fraction;
        btVector3 normal;
    };
    std::vector<Found> hits;

    RayCollector(const PhysicsWorld& w, QueryFilter f, bool allHits, btVector3 a, btVector3 b)
        : FilteredCallback(w, f), all(allHits), from(a), to(b) {
        // Makes Bullet skip triangles seen from behind, so a ray leaving through the back of a
        // mesh surface does not hit it.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // A ray that starts inside a shape does not see that shape.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        btVector3 n = WorldHitNormal(r.m_collisionObject, r.m_hitNormalLocal, normalInWorldSpace);
        Found f{r.m_collisionObject, ChildIndex(r.m_localShapeInfo), float(r.m_hitFraction), n};
        if (all) {
            // The closest fraction stays as it was, so Bullet does not shorten the ray and goes on
            // to report farther contacts.
            hits.push_back(f);
            m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;
        }
        // Replaces the earlier candidate. Lowering the closest fraction below makes Bullet pass
        // over anything farther, so the last one stored is the nearest.
        hits.assign(1, f);
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

RaycastHit MakeHit(const PhysicsWorld& world, const RayCollector::Found& f, Vector3 origin, Vector3 dir, float dist) {
    RaycastHit hit;
    // The fraction runs from 0 to 1 along the ray: 0.25 of a 40 unit cast is a distance of 10.
    // This relies on `dir` having unit length.
    hit.distance = f.fraction * dist;
    hit.point = origin + dir * hit.distance;
    hit.normal = FromBt(f.normal).Normalized();
    hit.colliderRef = Ref<Collider>(world.ResolveCollider(f.obj, f.child));
    return hit;
}

// Shared by all the ray queries. Prepare has to run first, since the end point and the hit
// distances both need the normalised direction and the clamped length.
std::vector<RaycastHit> CastRay(Vector3 origin, Vector3 direction, float maxDistance, uint32_t mask,
                                QueryTriggerInteraction triggers, bool all) {
    std::vector<RaycastHit> out;
    if (!Prepare(direction, maxDistance) || maxDistance == 0) return out;
    PhysicsWorld& world = PhysicsWorld::Get();
    // Must come before the test, or moved objects could be hit at their old place.
    world.SyncTransforms(false);
    btVector3 from = ToBt(origin), to = ToBt(origin + direction * maxDistance);
    RayCollector cb(world, MakeFilter(mask, triggers), all, from, to);
    world.bullet().rayTest(from, to, cb);
    for (auto& f : cb.hits) {
        RaycastHit h = MakeHit(world, f, origin, direction, maxDistance);
        // Contacts that resolve to no collider are left out, so callers can use the collider of
        // each returned hit.
        if (!h.collider()) continue;
        if (all) {
            // One hit per collider: the nearest.
            auto same = std::find_if(out.begin(), out.end(), [&](const RaycastHit& o) { return o.collider() == h.collider(); });
            // One collider can be reported several times, for example once per triangle of a mesh.
            // Contacts at 7 and then 4 leave a single entry at 4.
            if (same != out.end()) {
                if (h.distance < same->distance) *same = h;
                continue;
            }
        }
        out.push_back(h);
    }
    // Callers count on this order: the first entry is the nearest, and a truncated copy keeps the
    // nearest ones. Equal distances stay in the order Bullet reported them.
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out;
}

// Keeps the nearest acceptable contact of a sphere sweep; `obj` stays null when there was none.
struct SweepCollector final : FilteredCallback<btCollisionWorld::ConvexResultCallback> {
    Vector3 direction;
    const btCollisionObject* obj = nullptr;
    int child = -1;
    btVector3 point, normal;
    SweepCollector(const PhysicsWorld& w, QueryFilter f, Vector3 dir) : FilteredCallback(w, f), direction(dir) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // The normal has to be in world space before it is compared with the sweep direction.
        btVector3 n = WorldHitNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace);
        // Shapes the sphere starts in, and surfaces it moves away from, are not hits.
        if (r.m_hitFraction <= 0 || n.dot(ToBt(direction)) > 0) return m_closestHitFraction;
        // Shortens the sweep, so later contacts count only if they are nearer.
        m_closestHitFraction = r.m_hitFraction;
        obj = r.m_hitCollisionObject;
        child = ChildIndex(r.m_localShapeInfo);
        // Despite its name, Bullet gives this point in world space for convex sweeps, so it needs
        // no transform.
        point = r.m_hitPointLocal;
        normal = n;
        return r.m_hitFraction;
    }
};

}  // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    auto hits = CastRay(origin, direction, maxDistance, layerMask, triggers, false);
    if (hits.empty()) {
        // Clears what an earlier query may have left in the caller's struct, so a miss never shows
        // an old hit.
        hit.Clear();
        return false;
    }
    hit = hits.front();
    return true;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                                            QueryTriggerInteraction triggers) {
    return CastRay(origin, direction, maxDistance, layerMask, triggers, true);
}

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, uint32_t layerMask,
                             QueryTriggerInteraction triggers) {
    auto hits = CastRay(ray.origin, ray.direction, maxDistance, layerMask, triggers, true);
    // With 5 hits and room for 3, the 3 nearest are written and 3 is returned. Entries past the
    // returned count keep their old contents.
    size_t n = std::min(hits.size(), results.size());
    std::copy_n(hits.begin(), n, results.begin());
    return int(n);
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, uint32_t layerMask, QueryTriggerInteraction triggers) {
    Vector3 d = end - start;
    // The unnormalised difference is fine here, as the cast normalises it. Equal end points give a
    // zero length and therefore a miss.
    return Raycast(start, d, hit, d.Magnitude(), layerMask, triggers);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         uint32_t layerMask, QueryTriggerInteraction triggers) {
    // Done before any early return, so each failure path leaves an empty hit.
    hit.Clear();
    // A zero radius is allowed; a negative or NaN radius is refused.
    if (!Prepare(direction, maxDistance) || maxDistance == 0 || !(radius >= 0)) return false;
    PhysicsWorld& world = PhysicsWorld::Get();
    world.SyncTransforms(false);
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + direction * maxDistance));
    SweepCollector cb(world, MakeFilter(layerMask, triggers), direction);
    world.bullet().convexSweepTest(&sphere, from, to, cb);
    if (!cb.obj) return false;
    Collider* c = world.ResolveCollider(cb.obj, cb.child);
    if (!c) return false;
    // This is how far the sphere's centre travels before contact, not the distance from the origin
    // to the contact point.
    hit.distance = float(cb.m_closestHitFraction) * maxDistance;
    hit.point = FromBt(cb.point);
    hit.normal = FromBt(cb.normal).Normalized();
    hit.colliderRef = Ref<Collider>(c);
    return true;
}

namespace {
// Collects the distinct colliders that touch the probe object.
struct OverlapQuery final : FilteredCallback<btCollisionWorld::ContactResultCallback> {
    const btCollisionObject* probe;
    std::vector<Collider*> found;
    OverlapQuery(const PhysicsWorld& w, QueryFilter f, const btCollisionObject* p) : FilteredCallback(w, f), probe(p) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports pairs that are merely close; a positive distance means a gap, so
        // those are not overlaps.
        if (cp.getDistance() > 0) return 0;
        // The probe may arrive on either side of the pair, so the other object and its child index
        // must be taken from the same, opposite side.
        bool queryIs0 = w0->getCollisionObject() == probe;
        const btCollisionObject* other = queryIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = world.ResolveCollider(other, queryIs0 ? index1 : index0);
        // A pair of shapes can yield several contact points, but each collider is listed once.
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};
}  // namespace

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
    PhysicsWorld& world = PhysicsWorld::Get();
    world.SyncTransforms(false);
    // A negative radius is treated as zero, so the query tests a single point.
    btSphereShape sphere(std::max(radius, 0.0f));
    // Lives only for this call and is never added to the world; contactTest needs just its shape
    // and pose.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapQuery cb(world, MakeFilter(layerMask, triggers), &probe);
    world.bullet().contactTest(&probe, cb);
    // Orders the result by proxy sequence, so it does not depend on the order in which Bullet
    // found the contacts.
    std::sort(cb.found.begin(), cb.found.end(),
              [](Collider* a, Collider* b) { return a->proxy()->sequence < b->proxy()->sequence; });
    return cb.found;
}

bool Physics::CheckSphere(Vector3 center, float radius, uint32_t layerMask, QueryTriggerInteraction triggers) {
    // Runs the full overlap query, so it costs as much as OverlapSphere and follows the same
    // filter rules.
    return !OverlapSphere(center, radius, layerMask, triggers).empty();
}

Vector3 Physics::gravity() { return PhysicsWorld::Get().gravity; }
void Physics::SetGravity(Vector3 g) { PhysicsWorld::Get().gravity = g; }
bool Physics::queriesHitTriggers() { return PhysicsWorld::Get().hitTriggers; }
void Physics::SetQueriesHitTriggers(bool value) { PhysicsWorld::Get().hitTriggers = value; }
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { PhysicsWorld::Get().SetLayersIgnored(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return PhysicsWorld::Get().LayersIgnored(a, b); }
// Passes true where the queries pass false, which is the explicit sync a caller asks for after
// moving objects.
void Physics::SyncTransforms() { PhysicsWorld::Get().SyncTransforms(true); }
void Physics::Simulate(float dt) { PhysicsWorld::Get().Step(dt); }
// Restores only gravity, the trigger default and the layer matrix; colliders and bodies in the
// world are left alone.
void Physics::ResetSettings() {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.gravity = {0, -9.81f, 0};
    w.hitTriggers = true;
    w.ignoreMatrix.fill(0);
}

}  // namespace engine
