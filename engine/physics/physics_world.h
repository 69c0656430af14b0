// The Bullet side of the physics layer: one collision and dynamics world for the whole
// run, the proxies that tie colliders and rigid bodies to Bullet objects, transform
// sync, the step with its trigger pass, and the filtered query callbacks the public
// queries and the character capsule share. Only files of engine/physics include it;
// nothing outside sees Bullet. Main thread only.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterController;
class Transform;

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

namespace detail {

// Tags in btCollisionObject::getUserIndex(), telling what the user pointer is.
constexpr int ENTRY_COLLIDER = 1;
constexpr int ENTRY_BODY = 2;

struct ShapeBuild {
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<void> keepAlive;  // data a shape points into (triangle meshes)
};

struct ColliderProxy {
    ShapeBuild shape;
    Vector3 builtScale{-1, -1, -1};
    bool registered = false;
    std::unique_ptr<btCollisionObject> object;  // when standing alone (not part of a body)
    bool moving = false;                        // moved since it was placed
    Vector3 lastPos;
    Quaternion lastRot;
    Rigidbody* body = nullptr;  // the body whose compound holds this collider
    uint64_t sequence = 0;      // registration order
    bool restless = false;   // a moved obstacle, awake until a step passes without a move
    uint64_t movedStep = 0;  // the step count when the sync last moved it
};

struct BodyProxy {
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> colliders;  // compound children, in order
    Vector3 lastPos;
    Quaternion lastRot;
    uint64_t syncedChange = UINT64_MAX;  // the transform's changeCount when last synced
    bool inWorld = false;
};

// What a query accepts.
struct QueryFilter {
    uint32_t layerMask = 0xFFFFFFFFu;
    bool hitTriggers = true;
    const btCollisionObject* ignore = nullptr;
    int ignoreLayerOf = -1;  // also skip layers this layer ignores (-1: none)
};

class PhysicsWorld {
public:
    static PhysicsWorld& Get();

    btDiscreteDynamicsWorld& bullet() { return *dynamics; }

    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ColliderChanged(Collider& c);  // shape, size or trigger flag changed
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void RebuildBody(Rigidbody& rb);
    // Pushes transforms that moved; once a frame unless forced.
    void SyncTransforms(bool force);
    void Step(float dt);

    // The collider a query result names (child index for compound bodies, -1 unknown).
    Collider* ResolveCollider(const btCollisionObject* obj, int childIndex) const;
    int LayerOf(const btCollisionObject* obj) const;
    bool Accepts(const btCollisionObject* obj, const QueryFilter& filter) const;
    bool LayersIgnored(int a, int b) const { return a >= 0 && b >= 0 && ((ignoreMatrix[a] >> b) & 1u); }
    void SetLayersIgnored(int a, int b, bool ignore);

    // World pose of a collider's shape (the object's pose with the scaled centre).
    static void ShapePose(const Collider& c, Vector3& pos, Quaternion& rot);
    // Rebuilds a collider's shape if its scale or size changed; true when rebuilt.
    bool EnsureShape(Collider& c);

    Vector3 gravity{0, -9.81f, 0};
    bool hitTriggers = true;
    std::array<uint32_t, 32> ignoreMatrix{};

private:
    PhysicsWorld();
    void AddStandalone(Collider& c);
    void RemoveStandalone(Collider& c);
    void ApplyGroups(Collider& c);
    void RunTriggers();

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    std::unique_ptr<btOverlapFilterCallback> layerFilter;

    std::vector<Collider*> colliders;  // every registered collider, registration order
    // Beside each of `colliders`, at the same index: what the sync reads for a collider
    // that did not move, packed so that a still one costs one look at its transform.
    struct SyncEntry {
        const Transform* transform;
        uint64_t syncedChange;  // the transform's changeCount when last synced
    };
    std::vector<SyncEntry> syncEntries;
    std::vector<Rigidbody*> bodies;
    uint64_t nextSequence = 1;
    int lastSyncFrame = -1;
    // Moved obstacles awake for the step (see ColliderProxy::restless), and the steps begun.
    std::vector<Collider*> restless;
    uint64_t steps = 0;
    void SettleRestless();

    struct TriggerPair {
        Ref<Collider> trigger;
        Ref<Collider> other;
        bool seen = false;
    };
    std::vector<TriggerPair> triggerPairs;
};

// A Bullet query callback that sees only what `filter` accepts in `world` (layers,
// triggers, the ignored object); the public queries and the character capsule build
// their result callbacks on it.
template <class Callback>
struct FilteredCallback : Callback {
    const PhysicsWorld& world;
    QueryFilter filter;
    FilteredCallback(const PhysicsWorld& w, const QueryFilter& f) : world(w), filter(f) {
        this->m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
        this->m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return world.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
    }
};

// The child a hit names in a compound body, or -1.
inline int ChildIndex(const btCollisionWorld::LocalShapeInfo* info) {
    // Compound children report their index with shape part -1.
    return info && info->m_shapePart == -1 ? info->m_triangleIndex : -1;
}

// A hit's normal in world space, whichever space Bullet reported it in.
inline btVector3 WorldHitNormal(const btCollisionObject* obj, const btVector3& normal, bool normalInWorldSpace) {
    return normalInWorldSpace ? normal : obj->getWorldTransform().getBasis() * normal;
}

}  // namespace detail
}  // namespace engine
