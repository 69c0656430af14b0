// The Bullet world behind the physics layer (see physics_world.h).
#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_callbacks.h"
#include "engine/physics/rigidbody.h"

namespace engine::detail {

namespace {

// Broadphase groups: static obstacles never pair with each other or with moving
// obstacles; only dynamic bodies need pairs.
constexpr int GROUP_DYNAMIC = btBroadphaseProxy::DefaultFilter;
constexpr int GROUP_STATIC = btBroadphaseProxy::StaticFilter;
constexpr int GROUP_KINEMATIC = btBroadphaseProxy::KinematicFilter;
constexpr int GROUP_CHARACTER = btBroadphaseProxy::CharacterFilter;
constexpr int MASK_ALL = btBroadphaseProxy::AllFilter;

// A squared distance of 1e-12 is a move of 1e-6 units, so a shift of 0.00001 (squared 1e-10)
// counts and one of 0.0000005 does not. Rotations are compared by component, so q and -q count as
// different although they turn alike, which costs one needless update.
bool PoseDiffers(Vector3 a, Quaternion qa, Vector3 b, Quaternion qb) {
    if ((a - b).SqrMagnitude() > 1e-12f) return true;
    return std::fabs(qa.x - qb.x) > 1e-7f || std::fabs(qa.y - qb.y) > 1e-7f || std::fabs(qa.z - qb.z) > 1e-7f ||
           std::fabs(qa.w - qb.w) > 1e-7f;
}

btTransform MakeTransform(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }

// Mirrored scales lose their sign, so (-2, 1, 1) gives (2, 1, 1). Colliders that ignore scale
// report ones, which keeps EnsureShape from rebuilding them when their transform is resized.
Vector3 AbsScale(const Collider& c) {
    if (!c.ScaleApplies()) return {1, 1, 1};
    Vector3 s = c.transform()->lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Once installed, this callback replaces Bullet's own group and mask test, so it has to repeat
// that test before it adds the layer matrix. The pair cache keeps a plain pointer to it, which is
// why the world owns it.
class LayerPairFilter final : public btOverlapFilterCallback {
public:
    explicit LayerPairFilter(const PhysicsWorld& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Both sides must accept each other. A static obstacle and a dynamic body pass, since the
        // body's mask takes everything and the obstacle's mask takes DYNAMIC. Two static obstacles
        // fail, as neither mask contains STATIC.
        bool collides = (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
                        (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
        if (!collides) return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return !world.LayersIgnored(world.LayerOf(o0), world.LayerOf(o1));
    }

private:
    const PhysicsWorld& world;
};

// PhysicsCallbacks is not a Component base, so the cross cast finds the components that also
// derive from it. Disabled or inactive ones get no message.
void CallOnObject(GameObject* go, void (PhysicsCallbacks::*fn)(Collider&), Collider& arg) {
    if (!go) return;
    for (Component* comp : go->AllComponents()) {
        if (!comp->isActiveAndEnabled()) continue;
        if (auto* cb = dynamic_cast<PhysicsCallbacks*>(comp)) (cb->*fn)(arg);
    }
}

// Sends `fn` for each trigger pair to the trigger's object, then to the other's unless
// the first call took either collider away. Skips pairs already broken.
template <class Pairs>
void NotifyPairs(Pairs& pairs, void (PhysicsCallbacks::*fn)(Collider&)) {
    for (auto& pair : pairs) {
        Collider* trig = pair.trigger.Get();
        Collider* other = pair.other.Get();
        // A pair with a missing end is dropped in silence, so a collider that was destroyed inside
        // a trigger causes no exit message.
        if (!trig || !other) continue;
        CallOnObject(trig->gameObject(), fn, *other);
        // The first call runs game code that may destroy either collider, which would leave the
        // raw pointers dangling. Asking the references again comes before either pointer is used.
        if (pair.other.Get() && pair.trigger.Get()) CallOnObject(other->gameObject(), fn, *trig);
    }
}

}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
    // Never destroyed: colliders may be torn down by static destructors at exit.
    static PhysicsWorld* world = new PhysicsWorld();
    return *world;
}

PhysicsWorld::PhysicsWorld() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The dynamics world keeps plain pointers to the four helpers, so they have to be built first
    // and stay alive as long as it does.
    dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    dynamics->setGravity(ToBt(gravity));
    // Static obstacles keep the bounds they were given when placed (SyncTransforms updates
    // an obstacle's bounds itself when it moves); refreshing thousands of them every step
    // was most of a still museum's physics time.
    dynamics->setForceUpdateAllAabbs(false);
    layerFilter = std::make_unique<LayerPairFilter>(*this);
    dynamics->getPairCache()->setOverlapFilterCallback(layerFilter.get());
}

// The matrix is kept symmetric so a lookup gives the same answer in either order: layers 3 and 5
// set bit 5 in row 3 and bit 3 in row 5. Numbers outside 0 to 31 are ignored, as they would
// overrun the array and the shift.
void PhysicsWorld::SetLayersIgnored(int a, int b, bool ignore) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    if (ignore) {
        ignoreMatrix[a] |= 1u << b;
        ignoreMatrix[b] |= 1u << a;
    } else {
        ignoreMatrix[a] &= ~(1u << b);
        ignoreMatrix[b] &= ~(1u << a);
    }
}

// The user index tells which type the untyped user pointer was stored as, and the cast must name
// that same type before converting to Component. A body answers with the layer of the Rigidbody's
// object for all its colliders. The result is -1 when no owner or object is found.
int PhysicsWorld::LayerOf(const btCollisionObject* obj) const {
    if (!obj) return -1;
    const Component* owner = nullptr;
    if (obj->getUserIndex() == ENTRY_COLLIDER) owner = static_cast<const Collider*>(obj->getUserPointer());
    else if (obj->getUserIndex() == ENTRY_BODY) owner = static_cast<const Rigidbody*>(obj->getUserPointer());
    return owner && owner->gameObject() ? owner->gameObject()->layer : -1;
}

Collider* PhysicsWorld::ResolveCollider(const btCollisionObject* obj, int childIndex) const {
    if (!obj) return nullptr;
    if (obj->getUserIndex() == ENTRY_COLLIDER) return static_cast<Collider*>(obj->getUserPointer());
    if (obj->getUserIndex() == ENTRY_BODY) {
        auto* rb = static_cast<Rigidbody*>(obj->getUserPointer());
        BodyProxy* bp = rb->proxy();
        if (!bp || bp->colliders.empty()) return nullptr;
        // The child index works as a list index because RebuildBody adds the compound child and
        // the list entry together. Index 1 is thus the second collider gathered. An index of -1 or
        // past the end falls back to the first collider.
        if (childIndex >= 0 && childIndex < int(bp->colliders.size())) return bp->colliders[size_t(childIndex)];
        return bp->colliders.front();
    }
    return nullptr;
}

bool PhysicsWorld::Accepts(const btCollisionObject* obj, const QueryFilter& filter) const {
    if (!obj || obj == filter.ignore) return false;
    int kind = obj->getUserIndex();
    if (kind != ENTRY_COLLIDER && kind != ENTRY_BODY) return false;
    int layer = LayerOf(obj);
    // The negative check must come first, since shifting by -1 is undefined. With a mask that
    // lacks bit 2, layer 2 shifts down to a 0 bit and is refused, while layer 3 gives 1 and goes
    // on.
    if (layer < 0 || ((filter.layerMask >> layer) & 1u) == 0) return false;
    if (filter.ignoreLayerOf >= 0 && LayersIgnored(filter.ignoreLayerOf, layer)) return false;
    // Bodies need no trigger check because RebuildBody leaves triggers out of the compound.
    if (kind == ENTRY_COLLIDER && !filter.hitTriggers && static_cast<const Collider*>(obj->getUserPointer())->isTrigger())
        return false;
    return true;
}

void PhysicsWorld::ShapePose(const Collider& c, Vector3& pos, Quaternion& rot) {
    const Transform* t = c.transform();
    if (dynamic_cast<const CharacterController*>(&c)) {
        // The character capsule stays upright and is sized in world units.
        pos = t->position() + c.LocalCenter();
        rot = Quaternion::Identity();
        return;
    }
    rot = t->rotation();
    pos = t->TransformPoint(c.LocalCenter());
}

// Returns true when a new shape was made. Only a scale change is noticed here, so callers that
// changed something else must reset the shape pointer first. For a collider inside a body, the
// compound still points at the old shape after a rebuild, so the body must then be rebuilt too.
bool PhysicsWorld::EnsureShape(Collider& c) {
    ColliderProxy& p = c.EnsureProxy();
    Vector3 scale = AbsScale(c);
    if (p.shape.shape && (scale - p.builtScale).SqrMagnitude() < 1e-10f) return false;
    ShapeBuild build;
    c.BuildShape(build, scale);
    if (!build.shape) {
        // A degenerate shape (an empty mesh): keep a point so the object still exists.
        build.shape = std::make_unique<btSphereShape>(0.0f);
    }
    p.builtScale = scale;
    // The object is pointed at the new shape before the move below frees the old one, so it does
    // not keep a dangling pointer.
    if (p.object) p.object->setCollisionShape(build.shape.get());
    p.shape = std::move(build);
    return true;
}

// Writes the filter straight into the live broadphase proxy, so an obstacle that starts to move
// changes group without being removed and added again. Does nothing while the collider has no
// object of its own in the world.
void PhysicsWorld::ApplyGroups(Collider& c) {
    ColliderProxy* p = c.proxy();
    if (!p || !p->object || !p->object->getBroadphaseHandle()) return;
    btBroadphaseProxy* h = p->object->getBroadphaseHandle();
    if (dynamic_cast<CharacterController*>(&c)) {
        h->m_collisionFilterGroup = GROUP_CHARACTER;
        h->m_collisionFilterMask = GROUP_DYNAMIC;
    } else if (p->moving || c.attachedRigidbody()) {
        h->m_collisionFilterGroup = GROUP_KINEMATIC;
        h->m_collisionFilterMask = GROUP_DYNAMIC;
    } else {
        h->m_collisionFilterGroup = GROUP_STATIC;
        h->m_collisionFilterMask = GROUP_DYNAMIC;
    }
}

// Gives the collider its own collision object, outside any body. EnsureShape runs before the
// object exists and so cannot attach the shape, which is why it is set by hand afterwards.
void PhysicsWorld::AddStandalone(Collider& c) {
    ColliderProxy& p = c.EnsureProxy();
    EnsureShape(c);
    p.object = std::make_unique<btCollisionObject>();
    p.object->setCollisionShape(p.shape.shape.get());
    p.object->setUserPointer(&c);
    p.object->setUserIndex(ENTRY_COLLIDER);
    Vector3 pos;
    Quaternion rot;
    ShapePose(c, pos, rot);
    p.object->setWorldTransform(MakeTransform(pos, rot));
    p.object->setInterpolationWorldTransform(p.object->getWorldTransform());
    // These hold the transform's pose, not the shape's, which may be offset by the collider's
    // centre. SyncTransforms compares them with the transform.
    p.lastPos = c.transform()->position();
    p.lastRot = c.transform()->rotation();
    bool isCharacter = dynamic_cast<CharacterController*>(&c) != nullptr;
    p.moving = isCharacter || c.attachedRigidbody() != nullptr;
    int flags = p.moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    // Contacts with a trigger are still found, but the solver does not push anything apart because
    // of them.
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    p.object->setCollisionFlags(flags);
    if (p.moving) p.object->setActivationState(DISABLE_DEACTIVATION);
    int group = isCharacter ? GROUP_CHARACTER : (p.moving ? GROUP_KINEMATIC : GROUP_STATIC);
    dynamics->addCollisionObject(p.object.get(), group, GROUP_DYNAMIC);
    // Bullet refreshes the bounds of every awake object each step; an obstacle at rest
    // sleeps, as Bullet's own static bodies do (queries, triggers and awake bodies still
    // meet it). The sync wakes it for good once it moves.
    if (!p.moving) p.object->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::RemoveStandalone(Collider& c) {
    ColliderProxy* p = c.proxy();
    if (!p || !p->object) return;
    // The restless list holds plain pointers, so the collider must leave it before it can go away.
    // The object is likewise taken out of the world before it is freed.
    if (p->restless) {
        p->restless = false;
        restless.erase(std::remove(restless.begin(), restless.end(), &c), restless.end());
    }
    dynamics->removeCollisionObject(p->object.get());
    p->object.reset();
}

void PhysicsWorld::AddCollider(Collider& c) {
    ColliderProxy& p = c.EnsureProxy();
    if (p.registered) return;
    // Set before the body is rebuilt, because RebuildBody gathers registered colliders only and
    // would pass this one over.
    p.registered = true;
    p.sequence = nextSequence++;
    colliders.push_back(&c);
    // Runs parallel to `colliders`: entry i belongs to collider i, so both lists must grow and
    // shrink together. The maximum value stands for "not synced yet" and makes the next sync look
    // at the collider.
    syncEntries.push_back({c.transform(), UINT64_MAX});
    Rigidbody* rb = c.attachedRigidbody();
    if (rb && !c.isTrigger() && rb->proxy() && rb->proxy()->inWorld) {
        RebuildBody(*rb);
    } else {
        AddStandalone(c);
    }
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    ColliderProxy* p = c.proxy();
    if (!p || !p->registered) return;
    // Cleared first so that the RebuildBody below does not gather this collider again.
    p->registered = false;
    if (auto it = std::find(colliders.begin(), colliders.end(), &c); it != colliders.end()) {
        syncEntries.erase(syncEntries.begin() + (it - colliders.begin()));
        colliders.erase(it);
    }
    if (p->body) {
        Rigidbody* rb = p->body;
        p->body = nullptr;
        BodyProxy* bp = rb->proxy();
        if (bp) bp->colliders.erase(std::remove(bp->colliders.begin(), bp->colliders.end(), &c), bp->colliders.end());
        RebuildBody(*rb);
    }
    RemoveStandalone(c);
}

// EnsureShape compares scale alone, so an edit such as a new radius is forced through by dropping
// the shape. An unregistered collider stops there and gets its shape when it is next added.
// Otherwise the path depends on whether it sits in a body, now belongs in one, or stands alone.
void PhysicsWorld::ColliderChanged(Collider& c) {
    ColliderProxy* p = c.proxy();
    if (!p || !p->registered) {
        if (p) p->shape.shape.reset();
        return;
    }
    if (p->body) {
        p->shape.shape.reset();
        Rigidbody* rb = p->body;
        RebuildBody(*rb);  // also moves a collider that became a trigger out of the body
        return;
    }
    Rigidbody* rb = c.attachedRigidbody();
    if (rb && !c.isTrigger() && rb->proxy() && rb->proxy()->inWorld) {
        RemoveStandalone(c);
        RebuildBody(*rb);
        return;
    }
    // Standalone: rebuild the shape and refresh trigger flags in place.
    p->shape.shape.reset();
    EnsureShape(c);
    if (p->object) {
        int flags = p->object->getCollisionFlags();
        if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        else flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
        p->object->setCollisionFlags(flags);
        Vector3 sp;
        Quaternion sr;
        ShapePose(c, sp, sr);
        p->object->setWorldTransform(MakeTransform(sp, sr));
        // With the automatic refresh switched off, a sleeping obstacle keeps its old bounds, so
        // queries would look for it in the wrong place without this call.
        dynamics->updateSingleAabb(p->object.get());
    }
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
    BodyProxy& bp = rb.EnsureProxy();
    if (bp.inWorld) return;
    bodies.push_back(&rb);
    // RebuildBody returns at once for a body that is not in the world, so the flag has to be set
    // before the call.
    bp.inWorld = true;
    RebuildBody(rb);
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    BodyProxy* bp = rb.proxy();
    if (!bp || !bp->inWorld) return;
    bp->inWorld = false;
    bodies.erase(std::remove(bodies.begin(), bodies.end(), &rb), bodies.end());
    if (bp->body) {
        // The velocities are parked here so that adding the body again later resumes its motion,
        // since RebuildBody reads them when there is no live body.
        rb.runtime.pendingVelocity = FromBt(bp->body->getLinearVelocity());
        rb.runtime.pendingAngularVelocity = FromBt(bp->body->getAngularVelocity());
        dynamics->removeRigidBody(bp->body.get());
        bp->body.reset();
    }
    // The list is moved out before the compound is dropped, so each collider can be unlinked from
    // the body and then given an object of its own.
    std::vector<Collider*> children = std::move(bp->colliders);
    bp->colliders.clear();
    bp->compound.reset();
    // The colliders stay behind as obstacles where the body came to rest.
    for (Collider* c : children) {
        if (ColliderProxy* p = c->proxy()) p->body = nullptr;
        if (c->proxy() && c->proxy()->registered) AddStandalone(*c);
    }
}

// Makes a fresh Bullet body from the object's current colliders and settings, as shape, mass and
// inertia go in together at construction. The old body is removed first and its velocities carried
// over; the first build takes the pending ones instead. Called whenever a collider joins, leaves
// or changes, and when the scale changes.
void PhysicsWorld::RebuildBody(Rigidbody& rb) {
    BodyProxy& bp = rb.EnsureProxy();
    if (!bp.inWorld) return;
    Vector3 linVel = rb.runtime.pendingVelocity, angVel = rb.runtime.pendingAngularVelocity;
    if (bp.body) {
        linVel = FromBt(bp.body->getLinearVelocity());
        angVel = FromBt(bp.body->getAngularVelocity());
        dynamics->removeRigidBody(bp.body.get());
        bp.body.reset();
    }
    for (Collider* c : bp.colliders)
        if (ColliderProxy* p = c->proxy()) p->body = nullptr;
    bp.colliders.clear();

    // Gather this object's solid colliders; triggers ride along on their own.
    bp.compound = std::make_unique<btCompoundShape>(false);
    Transform* t = rb.transform();
    Vector3 s = t->lossyScale();
    for (Collider* c : rb.gameObject()->GetComponents<Collider>()) {
        ColliderProxy* p = c->proxy();
        if (!p || !p->registered || c->isTrigger() || dynamic_cast<CharacterController*>(c)) continue;
        // Takes away the collider's own object, if any, so that it is not in the world twice, once
        // alone and once as part of the body.
        RemoveStandalone(*c);
        EnsureShape(*c);
        p->body = &rb;
        // The body's transform carries no scale, so it has to go into the offset: a centre of (1,
        // 0, 0) under a scale of (2, 1, 1) sits at (2, 0, 0).
        Vector3 offset = c->ScaleApplies() ? Vector3::Scale(c->LocalCenter(), s) : c->LocalCenter();
        bp.compound->addChildShape(MakeTransform(offset, Quaternion::Identity()), p->shape.shape.get());
        bp.colliders.push_back(c);
    }
    // Bullet treats zero mass as immovable, which is what a kinematic body needs: it follows its
    // transform and is not pushed.
    float mass = rb.isKinematic() ? 0.0f : rb.mass();
    btVector3 inertia(0, 0, 0);
    if (mass > 0) {
        // With no child shapes, inertia follows the solid sphere formula 2/5 m r² with a radius of
        // 0.5, so a mass of 2 gives 0.2 about each axis. Zero inertia would leave the body unable
        // to turn.
        if (bp.compound->getNumChildShapes() > 0) bp.compound->calculateLocalInertia(mass, inertia);
        else inertia = btVector3(mass, mass, mass) * btScalar(0.4 * 0.25);  // a small sphere
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, bp.compound.get(), inertia);
    info.m_startWorldTransform = MakeTransform(t->position(), t->rotation());
    // Bullet's damping stays off because Step applies drag itself; using both would slow bodies
    // twice.
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    bp.body = std::make_unique<btRigidBody>(info);
    bp.body->setUserPointer(&rb);
    bp.body->setUserIndex(ENTRY_BODY);
    if (rb.isKinematic()) {
        bp.body->setCollisionFlags(bp.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        bp.body->setActivationState(DISABLE_DEACTIVATION);
    } else {
        bp.body->setLinearVelocity(ToBt(linVel));
        bp.body->setAngularVelocity(ToBt(angVel));
    }
    if (rb.freezeRotation()) bp.body->setAngularFactor(0);
    dynamics->addRigidBody(bp.body.get(), rb.isKinematic() ? GROUP_KINEMATIC : GROUP_DYNAMIC,
                           rb.isKinematic() ? GROUP_DYNAMIC | GROUP_CHARACTER : MASK_ALL);
    // Must follow addRigidBody, which gives a dynamic body the world's gravity and would overwrite
    // the zero set for bodies with gravity off.
    bp.body->setGravity(rb.useGravity() && !rb.isKinematic() ? ToBt(gravity) : btVector3(0, 0, 0));
    bp.lastPos = t->position();
    bp.lastRot = t->rotation();
    rb.runtime.pendingVelocity = {};
    rb.runtime.pendingAngularVelocity = {};
}

// Copies changed transforms into Bullet, colliders with their own object first, then bodies.
// Without `force` it does its work once per frame number, so repeated queries in a frame cost one
// compare, but moves made after the first are not seen until a forced sync or the next frame.
void PhysicsWorld::SyncTransforms(bool force) {
    int frame = Time::frameCount();
    if (!force && frame == lastSyncFrame) return;
    lastSyncFrame = frame;
    // A transform that did not change since the last sync (nor did a parent's) has the
    // same world pose and scale, so the thousands of still obstacles cost one compare.
    // Shape edits go through ColliderChanged, which rebuilds and places the shape itself.
    for (size_t i = 0; i < colliders.size(); ++i) {
        SyncEntry& entry = syncEntries[i];
        const uint64_t change = entry.transform->changeCount();
        if (change == entry.syncedChange) continue;
        Collider* c = colliders[i];
        ColliderProxy* p = c->proxy();
        // A collider inside a body has no object and is placed by the body loop below. Its change
        // count is left unrecorded, so it is looked at again should it come to stand alone.
        if (!p || !p->object) continue;
        entry.syncedChange = change;
        bool rebuilt = EnsureShape(*c);
        Vector3 pos = c->transform()->position();
        Quaternion rot = c->transform()->rotation();
        // The change count may rise while the pose ends up the same. A rebuilt shape goes on
        // regardless, because its bounds have changed even if its pose has not.
        if (!rebuilt && !PoseDiffers(pos, rot, p->lastPos, p->lastRot)) continue;
        p->lastPos = pos;
        p->lastRot = rot;
        Vector3 sp;
        Quaternion sr;
        ShapePose(*c, sp, sr);
        p->object->setWorldTransform(MakeTransform(sp, sr));
        if (!p->moving) {
            // An obstacle that moves once is treated as a moving one from then on. It is
            // awake while it moves, so that the step sees it push, and sleeps again once a
            // step passed without a move (most are placed once, right after they are made).
            p->moving = true;
            p->object->setCollisionFlags((p->object->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                         btCollisionObject::CF_KINEMATIC_OBJECT);
            p->restless = true;
            ApplyGroups(*c);
        }
        if (p->restless) {
            p->movedStep = steps;
            // The obstacle is listed only on waking, so it appears once however often it moves
            // before it settles. Colliders that were moving from the start are not restless and
            // skip this.
            if (p->object->getActivationState() != ACTIVE_TAG) {
                p->object->setActivationState(ACTIVE_TAG);
                restless.push_back(c);
            }
        }
        dynamics->updateSingleAabb(p->object.get());
    }
    for (Rigidbody* rb : bodies) {
        BodyProxy* bp = rb->proxy();
        if (!bp || !bp->body) continue;
        const uint64_t change = rb->transform()->changeCount();
        if (change == bp->syncedChange) continue;
        bool rebuilt = false;
        // The `|=` does not short-circuit, so every collider gets its shape refreshed even after
        // one has reported a rebuild.
        for (Collider* c : bp->colliders) rebuilt |= EnsureShape(*c);
        if (rebuilt) {
            RebuildBody(*rb);
            bp->syncedChange = change;
            continue;
        }
        bp->syncedChange = change;
        Vector3 pos = rb->transform()->position();
        Quaternion rot = rb->transform()->rotation();
        // Step stores the pose it wrote, so a body's own simulated motion ends here and is not
        // mistaken for a teleport that should wake it.
        if (!PoseDiffers(pos, rot, bp->lastPos, bp->lastRot)) continue;
        bp->lastPos = pos;
        bp->lastRot = rot;
        bp->body->setWorldTransform(MakeTransform(pos, rot));
        // A dynamic body is teleported, so its interpolation pose jumps along and it wakes. A
        // kinematic body keeps the old one, since Bullet derives its velocity from the difference
        // and uses that to push what it touches.
        if (!rb->isKinematic()) {
            bp->body->setInterpolationWorldTransform(bp->body->getWorldTransform());
            bp->body->activate(true);
        }
        dynamics->updateSingleAabb(bp->body.get());
    }
}

void PhysicsWorld::Step(float dt) {
    if (dt <= 0) return;
    // Counted before the sync, so that obstacles found to have moved are stamped with the step
    // that is about to see them.
    ++steps;
    SyncTransforms(true);
    // Setting the world's gravity also overwrites it on awake bodies, so the per-body values in
    // the loop below have to come after it.
    dynamics->setGravity(ToBt(gravity));
    for (Rigidbody* rb : bodies) {
        BodyProxy* bp = rb->proxy();
        if (!bp || !bp->body || rb->isKinematic()) continue;
        bp->body->setGravity(rb->useGravity() ? ToBt(gravity) : btVector3(0, 0, 0));
        // Dividing slows the body without ever reversing it, however large the drag. A speed of 10
        // with drag 0.5 and a dt of 0.02 becomes 10 / 1.01, about 9.9.
        if (rb->drag > 0) bp->body->setLinearVelocity(bp->body->getLinearVelocity() / btScalar(1 + rb->drag * dt));
        if (rb->angularDrag > 0)
            bp->body->setAngularVelocity(bp->body->getAngularVelocity() / btScalar(1 + rb->angularDrag * dt));
    }
    // Zero substeps makes Bullet advance by exactly `dt` in one go, with no time left over for the
    // next call and no interpolated poses.
    dynamics->stepSimulation(dt, 0, dt);
    for (Rigidbody* rb : bodies) {
        BodyProxy* bp = rb->proxy();
        if (!bp || !bp->body || rb->isKinematic()) continue;
        const btTransform& tr = bp->body->getWorldTransform();
        Vector3 pos = FromBt(tr.getOrigin());
        Quaternion rot = FromBt(tr.getRotation());
        rb->transform()->SetPositionAndRotation(pos, rot);
        // Read back rather than copied from `pos`, since converting through a parent can round the
        // values and the next sync compares with what the transform returns.
        bp->lastPos = rb->transform()->position();
        bp->lastRot = rb->transform()->rotation();
    }
    // Trigger colliders riding on bodies follow them at once.
    SyncTransforms(true);
    // Runs after poses are written and the loops over bodies are done, so callbacks see the final
    // positions and may add or remove bodies without disturbing those loops.
    RunTriggers();
    SettleRestless();
}

void PhysicsWorld::SettleRestless() {
    // Moved obstacles that did not move since the step before this one sleep: this step
    // was the last to need them awake (it saw their last move).
    std::erase_if(restless, [this](Collider* c) {
        ColliderProxy* p = c->proxy();
        if (!p || !p->object || !p->restless) return true;
        // An obstacle moved between steps 7 and 8 and synced by a query is stamped 7. Step 8
        // simulates it awake, finds 7 is not 8 and lets it sleep. One found by step 8's own sync
        // is stamped 8 and stays awake until step 9. The restless flag remains set, so a later
        // move wakes it again.
        if (p->movedStep == steps) return false;
        p->object->setActivationState(ISLAND_SLEEPING);
        return true;
    });
}

namespace {
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld& world;
    const btCollisionObject* self;
    std::vector<std::pair<const btCollisionObject*, int>> found;
    OverlapCollector(const PhysicsWorld& w, const btCollisionObject* s) : world(w), self(s) {
        m_collisionFilterGroup = MASK_ALL;
        m_collisionFilterMask = MASK_ALL;
    }
    // Replaces the group and mask test, which would keep a trigger from meeting static and
    // kinematic objects. Layers are checked later, in RunTriggers.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return obj != self && (obj->getUserIndex() == ENTRY_COLLIDER || obj->getUserIndex() == ENTRY_BODY);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points that are close but still apart, with a positive distance.
        // Zero or less means touching.
        if (cp.getDistance() > 0) return 0;
        // The tested object can arrive on either side of the pair, so the other one and its child
        // index are picked to match.
        bool selfIs0 = w0->getCollisionObject() == self;
        const btCollisionObject* other = selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
        int index = selfIs0 ? index1 : index0;
        for (auto& f : found)
            if (f.first == other && f.second == index) return 0;
        found.emplace_back(other, index);
        return 0;
    }
};
}  // namespace

// Finds the current overlaps with a contact test per trigger and compares them with the pairs kept
// from the step before. Known pairs are marked seen, unknown ones count as entered, and those left
// unmarked have ended.
void PhysicsWorld::RunTriggers() {
    for (auto& pair : triggerPairs) pair.seen = false;
    std::vector<TriggerPair> entered;
    std::vector<Collider*> snapshot = colliders;
    for (Collider* trig : snapshot) {
        ColliderProxy* p = trig->proxy();
        if (!trig->isTrigger() || !p || !p->object) continue;
        OverlapCollector collector(*this, p->object.get());
        dynamics->contactTest(p->object.get(), collector);
        bool trigMoves = trig->attachedRigidbody() != nullptr;
        for (auto& [obj, index] : collector.found) {
            Collider* other = ResolveCollider(obj, index);
            if (!other || other == trig) continue;
            // The contact test does not go through LayerPairFilter, so the layer matrix has to be
            // applied here as well.
            if (LayersIgnored(LayerOf(p->object.get()), LayerOf(obj))) continue;
            // A body, a collider attached to one, or a character counts as moving. An obstacle
            // moved through its transform does not, so it sets off no trigger that is itself
            // without a body.
            bool otherMoves = obj->getUserIndex() == ENTRY_BODY || other->attachedRigidbody() ||
                              dynamic_cast<CharacterController*>(other);
            if (!trigMoves && !otherMoves) continue;  // two still things never meet
            bool known = false;
            for (auto& pair : triggerPairs)
                if (pair.trigger == trig && pair.other == other) { pair.seen = true; known = true; break; }
            if (!known) entered.push_back({Ref<Collider>(trig), Ref<Collider>(other), true});
        }
    }
    // Exits first (pairs no longer touching, or whose colliders went away), then stays,
    // then enters, each in the order the pairs were first seen.
    std::vector<TriggerPair> exited, stayed;
    for (auto& pair : triggerPairs) (pair.seen ? stayed : exited).push_back(pair);
    // The new set is stored before any callback runs, and the messages go out from local lists, so
    // game code that changes colliders cannot upset the loops.
    triggerPairs = stayed;
    for (auto& e : entered) triggerPairs.push_back(e);
    NotifyPairs(exited, &PhysicsCallbacks::OnTriggerExit);
    NotifyPairs(stayed, &PhysicsCallbacks::OnTriggerStay);
    NotifyPairs(entered, &PhysicsCallbacks::OnTriggerEnter);
}

}  // namespace engine::detail
