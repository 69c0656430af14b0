// The scene graph's store and its end-of-frame queues. Every structural change to
// objects and components happens here, so the rules (deferred destruction, held
// activation while building, snapshots while iterating) live in one file.
#include "engine/core/world.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace engine {

World& World::Get() {
    static World* world = new World();  // never destroyed: objects may outlive static teardown order
    return *world;
}

World::World() {
    dontDestroyScene = NewScene("DontDestroyOnLoad");
    activeScene = NewScene("Untitled");
}

int World::NewScene(std::string name) {
    int handle = scenes.empty() ? 1 : scenes.back().handle + 1;
    scenes.push_back({handle, std::move(name), true});
    return handle;
}

World::SceneData* World::FindScene(int handle) {
    for (auto& s : scenes)
        if (s.handle == handle) return &s;
    return nullptr;
}

void World::Reset(bool forgetBuilders) {
    World& w = Get();
    // Everything goes at once, children with their roots.
    w.buildDepth = 0;
    w.heldActivation.clear();
    for (int guard = 0; guard < 8 && !w.objects.empty(); ++guard) {
        std::vector<ObjectId> roots;
        for (const auto& go : w.objects)
            if (!go->transform()->parent()) roots.push_back(go->GetObjectId());
        for (ObjectId id : roots)
            if (auto* go = static_cast<GameObject*>(ObjectRegistry::Resolve(id))) w.DestroyGameObjectNow(*go);
        w.RemoveDead();
    }
    w.objects.clear();
    w.firstDead = SIZE_MAX;
    w.components.clear();
    w.iterationIds.clear();
    w.componentsDirty = false;
    w.updateIds.clear();
    w.lateUpdateIds.clear();
    w.fixedUpdateIds.clear();
    w.unstartedIds.clear();
    w.stepListsDirty = true;
    ++w.startChances;
    w.destroyQueue.clear();
    w.delayedDestroy.clear();
    w.pendingLoads.clear();
    w.pendingUnloads.clear();
    w.processingScenes = false;
    w.scenes.clear();
    w.dontDestroyScene = w.NewScene("DontDestroyOnLoad");
    w.activeScene = w.NewScene("Untitled");
    RoutineScheduler::Clear();
    if (forgetBuilders) SceneManager::ForgetScenes();
}

// ---------------------------------------------------------------- creation

GameObject* World::CreateObject(std::string name, int sceneHandle, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    go->sceneHandle = sceneHandle;
    go->worldIndex = objects.size();
    ++hierarchyChanges;
    objects.push_back(std::move(owned));
    auto t = std::make_unique<Transform>();
    t->owner = go;
    go->transformPtr = t.get();
    t->awoken = true;
    t->enabledCalled = true;
    go->components.push_back(std::move(t));
    if (parent) {
        go->transformPtr->parentT = parent;
        parent->children.push_back(go->transformPtr);
        go->activeInHierarchyFlag = parent->gameObject()->activeInHierarchyFlag;
    }
    return go;
}

void World::OnComponentAttached(Component& c) {
    c.order = c.ExecutionOrder();
    c.sequence = nextSequence++;
    components.push_back({&c, c.GetObjectId(), c.order, c.sequence});
    componentsDirty = true;
    GameObject* go = c.owner;
    if (buildDepth > 0) {
        heldActivation.push_back(go->GetObjectId());
        return;
    }
    if (go->activeInHierarchyFlag && !go->destroying) CallActivate(c);
}

void World::EndBuild() {
    if (--buildDepth > 0) return;
    std::vector<ObjectId> held;
    held.swap(heldActivation);
    // Activate each held subtree once, from its topmost held object, in creation order,
    // so parents wake before their children whatever order the build touched them in.
    auto key = [](ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; };
    std::unordered_set<uint64_t> heldSet;
    for (ObjectId id : held) heldSet.insert(key(id));
    std::vector<GameObject*> tops;
    std::unordered_set<uint64_t> seen;
    for (ObjectId id : held) {
        auto* go = static_cast<GameObject*>(ObjectRegistry::Resolve(id));
        if (!go) continue;
        while (Transform* p = go->transformPtr->parentT) {
            if (!heldSet.count(key(p->owner->GetObjectId()))) break;
            go = p->owner;
        }
        if (seen.insert(key(go->GetObjectId())).second) tops.push_back(go);
    }
    std::sort(tops.begin(), tops.end(), [](GameObject* a, GameObject* b) { return a->worldIndex < b->worldIndex; });
    std::vector<ObjectId> order;
    for (GameObject* g : tops) order.push_back(g->GetObjectId());
    for (ObjectId id : order) {
        auto* go = static_cast<GameObject*>(ObjectRegistry::Resolve(id));
        if (!go || go->destroying || !go->activeInHierarchyFlag) continue;
        ActivateTree(*go);
    }
}

// ---------------------------------------------------------------- lifecycle calls

void World::CallActivate(Component& c) {
    if (c.destroying || !c.IsAlive()) return;
    GameObject* go = c.owner;
    if (!c.awoken) {
        c.awoken = true;
        c.Awake();
    }
    if (!c.IsAlive() || !go->activeInHierarchyFlag || c.destroying) return;
    if (c.enabledSelf && !c.enabledCalled) {
        c.enabledCalled = true;
        ++startChances;
        c.OnEnable();
    }
}

void World::CallDeactivate(Component& c) {
    if (c.enabledCalled) {
        c.enabledCalled = false;
        c.OnDisable();
    }
    RoutineScheduler::StopAll(c);
}

std::vector<ObjectId> World::TreeOrder(GameObject& root) {
    std::vector<ObjectId> order;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        order.push_back(g->GetObjectId());
        auto& ch = g->transformPtr->children;
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
    }
    return order;
}

// Runs the activation steps of every component in the subtree that is (still) active.
void World::ActivateTree(GameObject& root) {
    for (ObjectId id : TreeOrder(root)) {
        auto* g = static_cast<GameObject*>(ObjectRegistry::Resolve(id));
        if (!g || g->destroying) continue;
        for (size_t i = 1; i < g->components.size(); ++i) {
            if (!g->activeInHierarchyFlag) break;
            CallActivate(*g->components[i]);
        }
    }
}

void World::DeactivateTree(GameObject& root) {
    for (ObjectId id : TreeOrder(root)) {
        auto* g = static_cast<GameObject*>(ObjectRegistry::Resolve(id));
        if (!g) continue;
        for (size_t i = 1; i < g->components.size(); ++i) {
            if (g->activeInHierarchyFlag) break;
            CallDeactivate(*g->components[i]);
        }
    }
}

void World::RefreshActive(GameObject& go, bool parentActive, std::vector<GameObject*>& changed) {
    bool now = parentActive && go.activeSelfFlag;
    if (now == go.activeInHierarchyFlag) return;
    go.activeInHierarchyFlag = now;
    changed.push_back(&go);
    for (Transform* c : go.transformPtr->children) RefreshActive(*c->gameObject(), now, changed);
}

void World::ApplyActiveChange(GameObject& go) {
    Transform* p = go.transformPtr->parentT;
    bool parentActive = p ? p->gameObject()->activeInHierarchyFlag : true;
    std::vector<GameObject*> changed;
    RefreshActive(go, parentActive, changed);
    if (changed.empty() || buildDepth > 0) {
        if (buildDepth > 0 && go.activeInHierarchyFlag) heldActivation.push_back(go.GetObjectId());
        return;
    }
    if (go.activeInHierarchyFlag)
        ActivateTree(go);
    else
        DeactivateTree(go);
}

void World::SetActive(GameObject& go, bool value) {
    go.activeSelfFlag = value;
    ApplyActiveChange(go);
}

void World::SetEnabled(Component& c, bool value) {
    if (dynamic_cast<Transform*>(&c)) return;  // a Transform is always enabled
    c.enabledSelf = value;
    if (!c.owner || buildDepth > 0) return;
    if (value) {
        if (c.owner->activeInHierarchyFlag && !c.owner->destroying) CallActivate(c);
    } else {
        CallDeactivate(c);
    }
}

void World::OnParentChanged(Transform& t) {
    ++hierarchyChanges;
    GameObject& go = *t.owner;
    Transform* p = t.parentT;
    if (p && p->owner->sceneHandle != go.sceneHandle) MoveToScene(go, p->owner->sceneHandle);
    ApplyActiveChange(go);
}

void World::MoveToScene(GameObject& root, int sceneHandle) {
    ++hierarchyChanges;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->sceneHandle = sceneHandle;
        for (Transform* c : g->transformPtr->children) stack.push_back(c->gameObject());
    }
}

// ---------------------------------------------------------------- iteration

void World::SortComponents() {
    if (!componentsDirty) return;
    // Appends are mostly in sequence already; only a new order breaks the sorting.
    std::sort(components.begin(), components.end(), [](const ComponentEntry& a, const ComponentEntry& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.sequence < b.sequence;
    });
    iterationIds.clear();
    iterationIds.reserve(components.size());
    for (const ComponentEntry& e : components) iterationIds.push_back(e.id);
    componentsDirty = false;
    stepListsDirty = true;
}

void World::OnStepUnused(const Component& c, uint8_t step) {
    uint8_t& bits = stepsUnusedByType[typeid(c)];
    if ((bits & step) == step) return;
    bits |= step;
    stepListsDirty = true;
}

void World::RefreshStepLists() {
    SortComponents();
    if (!stepListsDirty) return;
    stepListsDirty = false;
    updateIds.clear();
    lateUpdateIds.clear();
    fixedUpdateIds.clear();
    unstartedIds.clear();
    for (ObjectId id : iterationIds) {
        auto* c = static_cast<Component*>(ObjectRegistry::Resolve(id));
        if (!c) continue;
        // What one instance showed holds for its whole type, so that components that
        // never ran yet (inactive, culled) are left out as well.
        if (auto known = stepsUnusedByType.find(typeid(*c)); known != stepsUnusedByType.end())
            c->stepsWithoutOverride |= known->second;
        const uint8_t unused = c->stepsWithoutOverride;
        if (!(unused & STEP_UPDATE)) updateIds.push_back(id);
        if (!(unused & STEP_LATE_UPDATE)) lateUpdateIds.push_back(id);
        if (!(unused & STEP_FIXED_UPDATE)) fixedUpdateIds.push_back(id);
        if (!c->started) unstartedIds.push_back(id);
    }
    ++startChances;
}

// Whether a frame step calls the component. enabledCalled already says "active in the
// hierarchy and enabled" (it follows OnEnable/OnDisable), so only the component itself
// is read, not its object.
bool World::Callable(const Component& c) { return c.enabledCalled && !c.destroying && !c.ownerDestroying; }

void World::FixedUpdate() {
    RefreshStepLists();
    // A copy: the list may change while the step runs (additions run next frame).
    std::vector<ObjectId> snapshot = std::move(stepSnapshot);
    snapshot.assign(fixedUpdateIds.begin(), fixedUpdateIds.end());
    for (ObjectId id : snapshot) {
        auto* c = static_cast<Component*>(ObjectRegistry::Resolve(id));
        if (c && Callable(*c) && c->started) c->FixedUpdate();
    }
    snapshot.clear();
    stepSnapshot = std::move(snapshot);
}

void World::StartAndUpdate() {
    RefreshStepLists();
    auto live = [](ObjectId id) -> Component* {
        auto* c = static_cast<Component*>(ObjectRegistry::Resolve(id));
        return c && Callable(*c) ? c : nullptr;
    };
    // The update list as it stands now: a list rebuilt by a Start or an Update is
    // read next frame. The copy goes into a kept buffer (taken out while in use, so a
    // nested frame step gets its own) to spare an allocation a frame.
    std::vector<ObjectId> snapshot = std::move(stepSnapshot);
    snapshot.assign(updateIds.begin(), updateIds.end());
    bool anyStarted = false;
    // A walk starts every callable component on the list, so the ones left behind can
    // only become startable through an OnEnable or a rebuilt list, both counted in
    // startChances. Until one happens the walk would start nothing: the thousands of
    // components waiting on inactive objects are not visited every frame. The count is
    // taken before the walk, so an OnEnable during it brings another walk next frame.
    if (startChances != startChancesWalked) {
        startChancesWalked = startChances;
        // The list as it stands now: what a Start creates waits for the next frame.
        const std::vector<ObjectId> starting = unstartedIds;
        for (ObjectId id : starting)
            if (Component* c = live(id); c && !c->started) {
                c->started = true;
                anyStarted = true;
                c->Start();
            }
    }
    if (anyStarted) {
        // Started components leave the list for good; the dead go at the next rebuild.
        // The list is filtered in place, as a Start may have rebuilt it already.
        std::erase_if(unstartedIds, [](ObjectId id) {
            auto* c = static_cast<Component*>(ObjectRegistry::Resolve(id));
            return c && c->started;
        });
    }
    for (ObjectId id : snapshot)
        if (Component* c = live(id); c && c->started) c->Update();
    snapshot.clear();
    stepSnapshot = std::move(snapshot);
}

void World::LateUpdate() {
    RefreshStepLists();
    std::vector<ObjectId> snapshot = std::move(stepSnapshot);
    snapshot.assign(lateUpdateIds.begin(), lateUpdateIds.end());
    for (ObjectId id : snapshot) {
        auto* c = static_cast<Component*>(ObjectRegistry::Resolve(id));
        if (c && Callable(*c) && c->started) c->LateUpdate();
    }
    snapshot.clear();
    stepSnapshot = std::move(snapshot);
}

void World::ApplicationQuit() {
    // Every component that has woken, active or not, so that managers on inactive objects
    // also learn that the run is ending.
    SortComponents();
    std::vector<ObjectId> snapshot = iterationIds;
    for (ObjectId id : snapshot) {
        auto* c = static_cast<Component*>(ObjectRegistry::Resolve(id));
        if (c && c->awoken && !c->destroying) c->OnApplicationQuit();
    }
}

// ---------------------------------------------------------------- destruction

void World::QueueDestroy(Object& obj, float delaySeconds) {
    if (delaySeconds > 0.0f) {
        delayedDestroy.push_back({obj.GetObjectId(), Time::timeAsDouble() + delaySeconds});
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(&obj)) {
        std::vector<GameObject*> stack{go};
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            g->destroying = true;
            for (auto& comp : g->components) comp->ownerDestroying = true;
            for (Transform* c : g->transformPtr->children) stack.push_back(c->gameObject());
        }
    } else if (auto* c = dynamic_cast<Component*>(&obj)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("Destroy refused: a Transform cannot be removed from " + c->owner->name);
            return;
        }
        c->destroying = true;
        if (c->owner) ++c->owner->componentsVersion;
    } else {
        return;  // assets are shared and freed when the last user lets go
    }
    destroyQueue.push_back(obj.GetObjectId());
}

void World::DestroyNow(Object& obj) {
    if (auto* go = dynamic_cast<GameObject*>(&obj)) {
        DestroyGameObjectNow(*go);
    } else if (auto* c = dynamic_cast<Component*>(&obj)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("Destroy refused: a Transform cannot be removed from " + c->owner->name);
            return;
        }
        DestroyComponentNow(*c);
    } else {
        return;
    }
    RemoveDead();
}

void World::DestroyComponentNow(Component& c) {
    if (!c.IsAlive()) return;
    c.destroying = true;
    if (c.owner) ++c.owner->componentsVersion;
    CallDeactivate(c);
    if (c.awoken && c.IsAlive()) {
        c.awoken = false;
        c.OnDestroy();
    }
    if (!c.IsAlive()) return;
    RoutineScheduler::StopAll(c);
    GameObject* go = c.owner;
    // Its entry in the component list stays until RemoveDead compacts the list (its id no
    // longer resolves, so no step calls it): erasing here would make destroying many
    // components in one frame quadratic.
    deadPending = true;
    auto it = std::find_if(go->components.begin(), go->components.end(),
                           [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
    if (it != go->components.end()) {
        std::unique_ptr<Component> doomed = std::move(*it);
        go->components.erase(it);
        doomed.reset();
    }
}

void World::DestroyGameObjectNow(GameObject& root) {
    if (!root.IsAlive()) return;
    ObjectId rootId = root.GetObjectId();
    // Each call has its own pass number; an object stamped with it has had its teardown
    // started by this call. A nested call (DestroyImmediate from a callback) takes a new
    // number, so it still runs the callbacks of objects this call has not reached yet.
    const uint64_t pass = ++teardownPasses;
    // The subtree, parents before children, siblings in order; `fresh` gets the objects
    // not yet stamped, which it stamps.
    std::vector<ObjectId> ids;
    std::vector<ObjectId> fresh;
    std::vector<GameObject*> stack;
    auto collect = [&]() {
        ids.clear();
        fresh.clear();
        auto* r = static_cast<GameObject*>(ObjectRegistry::Resolve(rootId));
        if (!r) return false;
        stack.assign(1, r);
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            ids.push_back(g->GetObjectId());
            if (g->teardownPass != pass) {
                g->teardownPass = pass;
                fresh.push_back(g->GetObjectId());
            }
            auto& ch = g->transformPtr->children;
            for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
        }
        return true;
    };
    // Callbacks may add children or create objects; repeat until the subtree is stable.
    for (;;) {
        if (!collect()) return;
        if (fresh.empty()) break;
        for (ObjectId id : fresh) {
            auto* g = static_cast<GameObject*>(ObjectRegistry::Resolve(id));
            if (!g) continue;
            g->destroying = true;
            for (size_t i = 1; i < g->components.size(); ++i) CallDeactivate(*g->components[i]);
        }
        for (ObjectId id : fresh) {
            auto* g = static_cast<GameObject*>(ObjectRegistry::Resolve(id));
            if (!g) continue;
            ++g->componentsVersion;
            for (size_t i = 1; i < g->components.size(); ++i) {
                Component& c = *g->components[i];
                c.destroying = true;
                if (c.awoken) {
                    c.awoken = false;
                    c.OnDestroy();
                }
                RoutineScheduler::StopAll(c);
            }
        }
    }
    auto* r = static_cast<GameObject*>(ObjectRegistry::Resolve(rootId));
    // Detach the root, then take the whole subtree (`ids`, still current: no callback ran
    // since it was collected) out of the handle table before any destructor runs, so no
    // handle resolves to a half-destroyed object. Inner parents keep their child lists:
    // they are freed with them.
    if (Transform* p = r->transformPtr->parentT) {
        auto& sib = p->children;
        // Only this one: its siblings stay.
        if (auto it = std::find(sib.begin(), sib.end(), r->transformPtr); it != sib.end()) sib.erase(it);
        r->transformPtr->parentT = nullptr;
    }
    // The component list is compacted once, in RemoveDead, not per component: a scene
    // unload takes thousands at a time.
    for (ObjectId id : ids) {
        auto* g = static_cast<GameObject*>(ObjectRegistry::Resolve(id));
        if (!g) continue;
        for (auto& c : g->components) c->Unregister();
        g->Unregister();
        g->destroying = true;
        firstDead = std::min(firstDead, g->worldIndex);
    }
    deadPending = true;
}

void World::RemoveDead() {
    if (!deadPending) return;
    deadPending = false;
    // Entries of dead components go first. They are found by id alone: a component
    // destroyed on its own is already freed, one of a dead object only unregistered.
    size_t before = components.size();
    components.erase(std::remove_if(components.begin(), components.end(),
                                    [](const ComponentEntry& e) { return !ObjectRegistry::Resolve(e.id); }),
                     components.end());
    if (components.size() != before && !componentsDirty) {
        // Removing keeps the order, so a sorted list needs only its ids again, not a sort.
        iterationIds.clear();
        for (const ComponentEntry& e : components) iterationIds.push_back(e.id);
        stepListsDirty = true;
    }
    // Destructors run here; the list is compacted first so they never see it half-moved.
    // Only the part from the first dead object on is walked, so removing recent objects
    // (a scene loaded last, a shot fired this second) does not touch the older ones.
    size_t from = std::min(firstDead, objects.size());
    firstDead = SIZE_MAX;
    std::vector<std::unique_ptr<GameObject>> dead;
    auto keep = std::stable_partition(objects.begin() + static_cast<long>(from), objects.end(),
                                      [](const std::unique_ptr<GameObject>& g) { return g->IsAlive(); });
    for (auto it = keep; it != objects.end(); ++it) dead.push_back(std::move(*it));
    objects.erase(keep, objects.end());
    for (size_t i = from; i < objects.size(); ++i) objects[i]->worldIndex = i;
    dead.clear();
}

void World::ProcessDestroyQueue() {
    double now = Time::timeAsDouble();
    // Compacted in place, in order: many timed destructions may fall due in one frame.
    // (Queueing without a delay never adds to this list.)
    size_t waiting = 0;
    for (size_t i = 0; i < delayedDestroy.size(); ++i) {
        if (delayedDestroy[i].when <= now + 1e-9) {
            if (Object* o = ObjectRegistry::Resolve(delayedDestroy[i].id)) QueueDestroy(*o, 0.0f);
        } else {
            delayedDestroy[waiting++] = delayedDestroy[i];
        }
    }
    delayedDestroy.erase(delayedDestroy.begin() + static_cast<long>(waiting), delayedDestroy.end());
    for (int round = 0; !destroyQueue.empty(); ++round) {
        if (round == 1000) {
            Log::Error("Destruction keeps queueing more destruction; giving up for this frame");
            break;
        }
        std::vector<ObjectId> batch;
        batch.swap(destroyQueue);
        for (ObjectId id : batch) {
            Object* o = ObjectRegistry::Resolve(id);
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o))
                DestroyGameObjectNow(*go);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(*c);
        }
        RemoveDead();
    }
}

void World::EndOfFrame() {
    ProcessDestroyQueue();
    ProcessSceneChanges();
    ProcessDestroyQueue();
}

// ---------------------------------------------------------------- scenes

void World::UnloadScene(int handle) {
    SceneData* s = FindScene(handle);
    if (!s || !s->loaded) return;
    s->loaded = false;  // its objects see the scene as unloaded while they are destroyed
    if (activeScene == handle) {
        // Another loaded scene becomes active, if there is one; a load sets its own.
        for (const auto& o : scenes)
            if (o.loaded && o.handle != dontDestroyScene) { activeScene = o.handle; break; }
    }
    // Objects made by OnDestroy handlers into this scene go with it (a few rounds at most).
    // Every root is found in one scan and destroyed with its subtree, then the lists are
    // compacted once; the scan is repeated only if callbacks created, moved or reparented
    // objects, the only ways a new root can appear in the scene.
    for (int round = 0; round < 16; ++round) {
        uint64_t changesBefore = hierarchyChanges;
        std::vector<ObjectId> roots;
        for (const auto& go : objects)
            if (go->sceneHandle == handle && !go->transformPtr->parentT && go->IsAlive())
                roots.push_back(go->GetObjectId());
        if (roots.empty()) break;
        for (ObjectId id : roots)
            if (auto* go = static_cast<GameObject*>(ObjectRegistry::Resolve(id))) DestroyGameObjectNow(*go);
        RemoveDead();
        if (hierarchyChanges == changesBefore) break;
    }
    Scene scene(handle);
    SceneManager::sceneUnloaded().Invoke(scene);
}

void World::ApplySceneLoad(const std::string& name, LoadSceneMode mode) {
    const SceneManager::Builder* builder = SceneManager::FindBuilder(name);
    if (!builder) {
        Log::Error("Scene not registered: " + name);
        return;
    }
    SceneManager::Builder build = *builder;  // a builder may re-register scenes
    if (mode == LoadSceneMode::Single) {
        std::vector<int> open;
        for (const auto& s : scenes)
            if (s.loaded && s.handle != dontDestroyScene) open.push_back(s.handle);
        for (int h : open) UnloadScene(h);
    }
    int handle = NewScene(name);
    int previousActive = activeScene;
    activeScene = handle;  // objects made by the builder land in the new scene
    BeginBuild();
    build(Scene(handle));
    // Every object of the new scene is activated when the build ends.
    for (const auto& go : objects)
        if (go->sceneHandle == handle && !go->transformPtr->parentT) heldActivation.push_back(go->GetObjectId());
    if (mode == LoadSceneMode::Additive) {
        SceneData* prev = FindScene(previousActive);
        if (prev && prev->loaded && previousActive != dontDestroyScene) activeScene = previousActive;
    }
    EndBuild();
    SceneManager::sceneLoaded().Invoke(Scene(handle), mode);
}

void World::ProcessSceneChanges() {
    if (processingScenes) return;
    processingScenes = true;
    std::vector<int> unloads;
    unloads.swap(pendingUnloads);
    for (int h : unloads) UnloadScene(h);
    // Plain loads apply in order; an asynchronous load at the head waits for its
    // activation and holds back the ones behind it.
    while (!pendingLoads.empty()) {
        PendingLoad& head = pendingLoads.front();
        if (head.op) {
            if (head.op->progressValue < 0.9f) {
                head.op->progressValue = 0.9f;  // "loaded", waiting for activation
                break;
            }
            if (!head.op->allowSceneActivation) break;
        }
        PendingLoad load = std::move(head);
        pendingLoads.pop_front();
        ApplySceneLoad(load.name, load.mode);
        if (load.op) {
            load.op->progressValue = 1.0f;
            load.op->Complete();
        }
    }
    processingScenes = false;
}

}  // namespace engine

// ---------------------------------------------------------------- cloning

namespace engine {

namespace {
GameObject* CloneTree(World& w, const GameObject& src, int sceneHandle, Transform* parent, RefRemap& remap,
                      std::vector<Component*>& made) {
    GameObject* dst = w.CreateObject(src.name, sceneHandle, nullptr);
    dst->layer = src.layer;
    dst->tag = src.tag;
    remap.Add(&src, dst);
    remap.Add(src.transform(), dst->transform());
    Transform* st = src.transform();
    dst->transform()->SetLocalPositionAndRotation(st->localPosition(), st->localRotation());
    dst->transform()->SetLocalScale(st->localScale());
    if (parent) dst->transform()->SetParent(parent, false);
    if (!src.activeSelf()) dst->SetActive(false);
    for (Component* c : src.AllComponents()) {
        if (c == st || !c->IsAlive()) continue;
        std::unique_ptr<Component> copy = c->Clone();
        if (!copy) {
            Log::Warning("Instantiate: a component of " + src.name + " cannot be copied and was left out");
            continue;
        }
        Component* raw = copy.get();
        remap.Add(c, raw);
        dst->AddComponent(std::move(copy));
        made.push_back(raw);
    }
    for (Transform* child : st->Children()) {
        if (child->gameObject()->IsDestroying() && !src.IsDestroying()) continue;
        CloneTree(w, *child->gameObject(), sceneHandle, dst->transform(), remap, made);
    }
    return dst;
}
}  // namespace

GameObject* World::Clone(const GameObject& original, Transform* parent, bool worldPositionStays,
                         const Vector3* position, const Quaternion* rotation, RefRemap& remap) {
    if (!original.IsAlive()) {
        Log::Error("Instantiate: the original has been destroyed");
        return nullptr;
    }
    int sceneHandle = parent ? parent->gameObject()->sceneHandle : activeScene;
    std::vector<Component*> made;
    BeginBuild();
    GameObject* root = CloneTree(*this, original, sceneHandle, nullptr, remap, made);
    Transform* rt = root->transform();
    Transform* ot = original.transform();
    if (position) {
        if (parent) rt->SetParent(parent, false);
        rt->SetPositionAndRotation(*position, rotation ? *rotation : Quaternion::Identity());
    } else if (parent) {
        if (worldPositionStays) {
            rt->SetPositionAndRotation(ot->position(), ot->rotation());
            rt->SetLocalScale(ot->lossyScale());
            rt->SetParent(parent, true);
        } else {
            rt->SetParent(parent, false);
        }
    } else {
        // A root clone takes the original's world pose.
        rt->SetPositionAndRotation(ot->position(), ot->rotation());
        rt->SetLocalScale(ot->lossyScale());
    }
    root->name = original.name + "(Clone)";
    for (Component* c : made) c->RemapRefs(remap);
    heldActivation.push_back(root->GetObjectId());
    EndBuild();
    return root;
}

}  // namespace engine
