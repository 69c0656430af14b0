// The engine's store of scene objects, components, scenes and the end-of-frame queues:
// the one place that changes the scene graph. GameObject, Component, Transform,
// SceneManager and Engine go through it; game code does not use it directly (tests
// may, to reset or to run single stages). Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"

namespace engine {

class World {
public:
    static World& Get();

    // Destroys everything at once (with OnDisable/OnDestroy), forgets scenes, routines
    // and queues, and makes a fresh "Untitled" active scene. Registered scene builders
    // are kept unless `forgetBuilders`.
    static void Reset(bool forgetBuilders = false);

    // Frame stages (see engine.h).
    void FixedUpdate();
    void StartAndUpdate();
    void LateUpdate();
    void EndOfFrame();
    // Deferred destruction only (also part of EndOfFrame).
    void ProcessDestroyQueue();
    // Application quit: OnApplicationQuit on every component that has had Awake.
    void ApplicationQuit();

    // Frame steps a component type may leave to the base class (Component::MarkStepUnused).
    static constexpr uint8_t STEP_UPDATE = 1;
    static constexpr uint8_t STEP_LATE_UPDATE = 2;
    static constexpr uint8_t STEP_FIXED_UPDATE = 4;
    // A component ran a base step: the per-step lists leave it out from the next step on.
    void OnStepUnused(const Component& c, uint8_t step);

    // ---- used by the object model ----
    GameObject* CreateObject(std::string name, int sceneHandle, Transform* parent);
    void OnComponentAttached(Component& c);
    void QueueDestroy(Object& obj, float delaySeconds);
    void DestroyNow(Object& obj);
    void SetActive(GameObject& go, bool value);
    void SetEnabled(Component& c, bool value);
    void OnParentChanged(Transform& t);
    void MoveToScene(GameObject& root, int sceneHandle);
    GameObject* Clone(const GameObject& original, Transform* parent, bool worldPositionStays, const Vector3* position,
                      const Quaternion* rotation, RefRemap& remap);
    // While building (a scene, a clone) lifecycle callbacks are held back; when the
    // outermost build ends, the held objects are activated in hierarchy order.
    void BeginBuild() { ++buildDepth; }
    void EndBuild();

    // ---- scenes ----
    struct SceneData {
        int handle = 0;
        std::string name;
        bool loaded = false;
    };
    SceneData* FindScene(int handle);
    int activeScene = 0;
    int dontDestroyScene = 0;
    std::vector<SceneData> scenes;
    int NewScene(std::string name);
    void UnloadScene(int handle);
    void ApplySceneLoad(const std::string& name, LoadSceneMode mode);

    struct PendingLoad {
        std::string name;
        LoadSceneMode mode = LoadSceneMode::Single;
        std::shared_ptr<AsyncOperation> op;  // null for LoadScene
    };
    std::deque<PendingLoad> pendingLoads;
    std::vector<int> pendingUnloads;
    void ProcessSceneChanges();
    bool processingScenes = false;  // a builder's own loads queue behind the current one

    std::vector<std::unique_ptr<GameObject>> objects;

private:
    World();
    void SortComponents();
    // Sorts, then rebuilds the per-step lists if anything changed since the last build.
    void RefreshStepLists();
    static bool Callable(const Component& c);
    // Ids of `root` and everything under it, parents before children, siblings in order.
    static std::vector<ObjectId> TreeOrder(GameObject& root);
    void ActivateTree(GameObject& root);
    void DeactivateTree(GameObject& root);
    void RefreshActive(GameObject& go, bool parentActive, std::vector<GameObject*>& changed);
    // Re-derives the active state of `go`'s tree under its parent, then activates or
    // deactivates the tree (held until the build ends while one is open).
    void ApplyActiveChange(GameObject& go);
    void CallActivate(Component& c);
    void CallDeactivate(Component& c);
    void DestroyGameObjectNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void RemoveDead();

    // Every non-Transform component, sorted by (order, sequence) lazily. The id and the
    // sort keys are kept here so iterating touches no component that is not called.
    struct ComponentEntry {
        Component* component;
        ObjectId id;
        int order;
        uint64_t sequence;
    };
    std::vector<ComponentEntry> components;
    std::vector<ObjectId> iterationIds;  // the sorted ids, rebuilt with the sort
    bool componentsDirty = false;
    // Per step, the sorted ids of the components that may have something to do in it:
    // those not known to lack the step, and (for Start) those not started yet. Derived
    // from iterationIds, so a frame walks only components that do work.
    std::vector<ObjectId> updateIds, lateUpdateIds, fixedUpdateIds, unstartedIds;
    bool stepListsDirty = true;
    // Events after which an unstarted component may have become startable (an OnEnable,
    // a rebuilt list), and their count when the Start walk last ran.
    uint64_t startChances = 1;
    uint64_t startChancesWalked = 0;
    std::vector<ObjectId> stepSnapshot;  // the frame steps' kept copy buffer
    std::unordered_map<std::type_index, uint8_t> stepsUnusedByType;
    uint64_t nextSequence = 1;
    std::vector<ObjectId> destroyQueue;
    struct Delayed {
        ObjectId id;
        double when;
    };
    std::vector<Delayed> delayedDestroy;
    int buildDepth = 0;
    std::vector<ObjectId> heldActivation;
    bool deadPending = false;
    size_t firstDead = SIZE_MAX;    // lowest worldIndex of an object waiting in RemoveDead
    uint64_t teardownPasses = 0;    // numbers each DestroyGameObjectNow call (see there)
    uint64_t hierarchyChanges = 0;  // creations, reparentings and scene moves so far
};

}  // namespace engine
