// Destroying whole trees and many things at once: callback order and counts in deep
// trees, callbacks that change or destroy parts of the tree while it goes, scene unloads,
// and the frame order of what is left. Uses only the public object model.
#include "core_fixture.h"

#include <algorithm>
#include <functional>
#include <map>

#include "engine/core/scene_manager.h"

using namespace engine;
using coretest::CoreTest;
using coretest::Tracer;

namespace {
using Trace = std::vector<std::string>;

// Builds   root ─┬─ a ─┬─ a1
//                │     └─ a2
//                └─ b ─── b1 ─── b11
// with a Tracer named after each object; returns the objects by name.
std::map<std::string, GameObject*> BuildTree(Trace* trace) {
    std::map<std::string, GameObject*> n;
    auto make = [&](const std::string& name, const std::string& parent) {
        // The parent is looked up by name, so it must be made before its children; an unknown name
        // would add a null pointer to the map and then use it.
        GameObject* go = parent.empty() ? GameObject::Create(name) : GameObject::Create(name, n[parent]->transform());
        go->AddComponent<Tracer>(trace, name);
        n[name] = go;
    };
    make("root", "");
    make("a", "root");
    make("a1", "a");
    make("a2", "a");
    make("b", "root");
    make("b1", "b");
    make("b11", "b1");
    return n;
}

// Depth first, each parent before its children and siblings in the order they were made. The
// teardown tests expect their callbacks in this order.
const Trace TREE_ORDER{"root", "a", "a1", "a2", "b", "b1", "b11"};

// Turns object names into trace entries: {"b", "b1"} with "OnDestroy" gives "b.OnDestroy",
// "b1.OnDestroy".
Trace Calls(const Trace& names, const std::string& step) {
    Trace out;
    for (const auto& name : names) out.push_back(name + "." + step);
    return out;
}

// The first list is taken by value, so it can be extended and returned without changing the
// caller's.
Trace Concat(Trace a, const Trace& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs `onDestroy` from its OnDestroy, after tracing it.
struct Hook : Component {
    Trace* trace;
    std::string id;
    std::function<void()> onDestroy;
    Hook(Trace* t, std::string n, std::function<void()> f) : trace(t), id(std::move(n)), onDestroy(std::move(f)) {}
    void OnDestroy() override {
        trace->push_back(id + ".OnDestroy");
        // The action is optional. It runs after the entry is written, so whatever it causes
        // appears later in the trace.
        if (onDestroy) onDestroy();
    }
};
}  // namespace

TEST_F(CoreTest, TreeTeardownDisablesAllThenDestroysAllInTreeOrderOnce) {
    // All three ways of removing a tree must give the same callbacks in the same order and leave
    // nothing behind.
    enum class Way { Destroy, DestroyImmediate, Unload };
    for (Way way : {Way::Destroy, Way::DestroyImmediate, Way::Unload}) {
        SCOPED_TRACE(static_cast<int>(way));
        trace.clear();
        // Counted before anything is built, so the count after the teardown must come back to
        // exactly this number.
        size_t liveBefore = ObjectRegistry::LiveCount();
        std::map<std::string, GameObject*> tree;
        std::vector<bool> sceneLoadedInOnDestroy;
        Scene scene;
        if (way == Way::Unload) {
            SceneManager::RegisterScene("Tree", [&](Scene) {
                tree = BuildTree(&trace);
                // The hook is added after the Tracer of b11, so its OnDestroy comes second. It
                // captures locals by reference, which works because the scene is unloaded within
                // this pass of the loop.
                tree["b11"]->AddComponent<Hook>(&trace, "b11", [&] {
                    sceneLoadedInOnDestroy.push_back(tree["b11"]->scene().isLoaded());
                });
            });
            SceneManager::LoadScene("Tree", LoadSceneMode::Additive);
            scene = SceneManager::GetSceneByName("Tree");
        } else {
            tree = BuildTree(&trace);
        }
        std::vector<Ref<Object>> refs;
        // Takes a reference to each object, its transform and its components, since the plain
        // pointers in the tree can't be used once it is gone.
        for (auto& [name, go] : tree) {
            refs.emplace_back(go);
            refs.emplace_back(go->transform());
            for (Component* c : go->AllComponents()) refs.emplace_back(c);
        }
        trace.clear();

        if (way == Way::Destroy) {
            Object::Destroy(tree["root"]);
            Step();
        } else if (way == Way::DestroyImmediate) {
            Object::DestroyImmediate(tree["root"]);
        } else {
            SceneManager::UnloadSceneAsync(scene);  // outside a frame: at once
        }

        Trace destroys = Calls(TREE_ORDER, "OnDestroy");
        if (way == Way::Unload) destroys.push_back("b11.OnDestroy");  // the hook, after the Tracer
        // The whole tree is disabled before the first OnDestroy runs. The hook records no
        // OnDisable, so the unload adds just one entry at the end.
        EXPECT_EQ(trace, Concat(Calls(TREE_ORDER, "OnDisable"), destroys));
        for (size_t i = 0; i < refs.size(); ++i) EXPECT_FALSE(refs[i]) << "reference " << i << " still resolves";
        EXPECT_EQ(ObjectRegistry::LiveCount(), liveBefore);
        if (way == Way::Unload) {
            // By the time OnDestroy runs, the scene already reports itself as not loaded. The
            // single element also shows that the hook ran once.
            EXPECT_EQ(sceneLoadedInOnDestroy, std::vector<bool>{false});
        }
    }
}

TEST_F(CoreTest, OnDestroyMayDestroyImmediatelyPartsOfTheTreeNotReachedYet) {
    // The root's OnDestroy removes b's branch and an unrelated object at once: their
    // callbacks run then, each once, and the rest of the tree carries on after it.
    std::map<std::string, GameObject*> tree = BuildTree(&trace);
    GameObject* outside = GameObject::Create("outside");
    outside->AddComponent<Tracer>(&trace, "outside");
    Ref<GameObject> rb(tree["b"]), rb11(tree["b11"]), rOutside(outside);
    // Added after the root's Tracer, so root.OnDestroy is traced before hook.OnDestroy and before
    // everything the hook destroys.
    tree["root"]->AddComponent<Hook>(&trace, "hook", [&] {
        Object::DestroyImmediate(tree["b"]);
        Object::DestroyImmediate(outside);
    });
    trace.clear();

    Object::Destroy(tree["root"]);
    Step();
    // The tree gets no Start or Update, because it was marked for destruction before its first
    // frame.
    Trace expected = Calls({"outside"}, "Start");  // the only object left in the frame
    expected = Concat(expected, {"outside.Update", "outside.LateUpdate"});
    expected = Concat(expected, Calls(TREE_ORDER, "OnDisable"));
    expected = Concat(expected, {"root.OnDestroy", "hook.OnDestroy"});
    // Only OnDestroy is left for b's branch: its OnDisable already ran with the rest of the tree.
    expected = Concat(expected, Calls({"b", "b1", "b11"}, "OnDestroy"));
    // The outside object was still enabled, so destroying it at once runs both of its callbacks in
    // the middle of the tree's teardown.
    expected = Concat(expected, {"outside.OnDisable", "outside.OnDestroy"});
    // The walk goes on with a's branch and must not visit b's again, although the hook removed it
    // during the walk.
    expected = Concat(expected, Calls({"a", "a1", "a2"}, "OnDestroy"));
    EXPECT_EQ(trace, expected);
    EXPECT_FALSE(rb);
    EXPECT_FALSE(rb11);
    EXPECT_FALSE(rOutside);
}

TEST_F(CoreTest, ObjectsAddedOrDetachedByTeardownCallbacksGoToo) {
    // A child made under a dying object goes with it; a child detached to the root of an
    // unloading scene goes with the scene.
    struct Case {
        const char* name;
        bool unload;
    };
    for (Case c : {Case{"destroy", false}, Case{"unload", true}}) {
        SCOPED_TRACE(c.name);
        trace.clear();
        Ref<GameObject> spawned, detached, holder;
        auto build = [&] {
            GameObject* h = GameObject::Create("holder");
            GameObject* kid = GameObject::Create("kid", h->transform());
            holder = h;
            detached = kid;
            h->AddComponent<Hook>(&trace, "holder", [&] {
                // The new child is made while its parent is already being destroyed, so it was not
                // part of the tree when the teardown began.
                GameObject* s = GameObject::Create("spawn", holder->transform());
                s->AddComponent<Tracer>(&trace, "spawn");
                spawned = s;
                // Detaching makes the kid a root. That saves it when only the holder is destroyed,
                // but not when the scene it is now a root of is unloading.
                detached->transform()->SetParent(nullptr);
            });
        };
        Scene scene;
        if (c.unload) {
            SceneManager::RegisterScene("Holder", [&](Scene) { build(); });
            SceneManager::LoadScene("Holder", LoadSceneMode::Additive);
            scene = SceneManager::GetSceneByName("Holder");
            SceneManager::UnloadSceneAsync(scene);
        } else {
            build();
            Object::Destroy(holder);
            Step();
        }
        EXPECT_FALSE(holder);
        EXPECT_FALSE(spawned);
        // Exactly one call: none would mean the spawned object was dropped without its callback,
        // two that it was torn down twice.
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "spawn.OnDestroy"), 1);
        if (c.unload) {
            EXPECT_FALSE(detached) << "a root of the unloading scene";
        } else {
            EXPECT_TRUE(detached) << "no longer under the destroyed object";
        }
        // The kid outlives the first case, so it is removed here and does not carry over into the
        // next.
        if (detached) Object::DestroyImmediate(detached.Get());
    }
}

TEST_F(CoreTest, DestroyedComponentsLeaveTheFrameOrderOfTheRestIntact) {
    // Execution order differs from creation order, so a list that lost its sorting shows.
    GameObject* go = GameObject::Create("o");
    std::vector<Tracer*> t;
    // Each Tracer is named after its index, so the orders 0, -1, 0, 1, -1 should run as 1, 4, 0,
    // 2, 3: lower orders first, ties as created.
    for (int order : {0, -1, 0, 1, -1}) t.push_back(go->AddComponent<Tracer>(&trace, std::to_string(t.size()), order));
    Step();
    auto updates = [&] {
        Trace out;
        // Keeps entries ending in ".Update" and cuts off those 7 characters, so "4.Update" gives
        // "4". "4.LateUpdate" does not match, as its last 7 characters are "eUpdate".
        for (const auto& s : trace)
            if (s.size() > 7 && s.compare(s.size() - 7, 7, ".Update") == 0) out.push_back(s.substr(0, s.size() - 7));
        return out;
    };

    trace.clear();
    Object::Destroy(t[1]);
    Object::Destroy(t[2]);
    Step(0.1, 2);
    // Without 1 and 2 the order 4, 0, 3 must hold in both frames. The destroyed components get no
    // last Update.
    EXPECT_EQ(updates(), (Trace{"4", "0", "3", "4", "0", "3"}));

    trace.clear();
    Object::Destroy(t[0]);
    // Order -2 puts the newcomer ahead of the rest, so it has to be sorted in while one removal is
    // pending and another follows at once.
    go->AddComponent<Tracer>(&trace, "5", -2);
    Object::DestroyImmediate(t[4]);
    Step(0.1, 2);
    EXPECT_EQ(updates(), (Trace{"5", "3", "5", "3"}));
}

TEST_F(CoreTest, TimedDestructionsDueTogetherGoTogetherAndTheRestWait) {
    // Each pair holds a delay and the step by which the object must be gone: 0.15 is passed at
    // 0.2, on step 2. The delays lie halfway between steps, so rounding cannot shift them, and
    // they are unsorted with one duplicate.
    const std::vector<std::pair<float, int>> delayAndStep{{0.15f, 2}, {0.35f, 4}, {0.25f, 3}, {0.55f, 6}, {0.15f, 2}};
    std::vector<Ref<GameObject>> objects;
    for (auto [delay, step] : delayAndStep) {
        GameObject* go = GameObject::Create("timed");
        objects.emplace_back(go);
        Object::Destroy(go, delay);
    }
    GameObject* host = GameObject::Create("host");
    Ref<Tracer> timedComponent(host->AddComponent<Tracer>(nullptr, "c"));
    // A timed Destroy on a component removes just that component; it is due on step 3, when 0.3 s
    // have passed.
    Object::Destroy(timedComponent, 0.25f);
    for (int step = 1; step <= 6; ++step) {
        Step(0.1);
        for (size_t i = 0; i < objects.size(); ++i)
            EXPECT_EQ(bool(objects[i]), step < delayAndStep[i].second) << "object " << i << " after step " << step;
        EXPECT_EQ(bool(timedComponent), step < 3) << "component after step " << step;
    }
}

TEST_F(CoreTest, DestroyingAChildLeavesItsSiblingsUnderTheParentInOrder) {
    struct Case {
        const char* name;
        bool immediate;
        int victim;
    };
    // The victims cover the first, a middle and the last child, so closing the gap is tried at
    // both ends of the list.
    for (Case c : {Case{"first, deferred", false, 0}, Case{"middle, deferred", false, 1},
                   Case{"middle, immediate", true, 1}, Case{"last, immediate", true, 3}}) {
        SCOPED_TRACE(c.name);
        GameObject* parent = GameObject::Create("parent");
        std::vector<GameObject*> kids;
        for (int i = 0; i < 4; ++i) kids.push_back(GameObject::Create("k" + std::to_string(i), parent->transform()));
        if (c.immediate) {
            Object::DestroyImmediate(kids[c.victim]);
        } else {
            Object::Destroy(kids[c.victim]);
            Step();
        }
        // Drops the pointer to the destroyed child before the list is used to build the expected
        // order.
        kids.erase(kids.begin() + c.victim);
        std::vector<Transform*> expected;
        for (GameObject* k : kids) expected.push_back(k->transform());
        EXPECT_EQ(parent->transform()->Children(), expected);
        for (GameObject* k : kids) EXPECT_EQ(k->transform()->parent(), parent->transform());
        // Removes the parent with its remaining children, so that each case starts without
        // leftovers.
        Object::DestroyImmediate(parent);
    }
}

TEST_F(CoreTest, ObjectsLeftAfterRemovalsStillWakeInCreationOrder) {
    // Held activation wakes objects by creation rank; removals before an old object must
    // not leave it ranked behind objects made after them.
    GameObject* p = GameObject::Create("p");
    std::vector<GameObject*> victims;
    // The victims are created between p and q, so removing them changes what stands before q in
    // creation order.
    for (int i = 0; i < 3; ++i) victims.push_back(GameObject::Create("v"));
    GameObject* q = GameObject::Create("q");
    for (GameObject* go : {p, q}) {
        // Deactivated before the Tracer is added, so its Awake is still due when the scene below
        // activates the object.
        go->SetActive(false);
        go->AddComponent<Tracer>(&trace, go->name);
    }
    for (GameObject* v : victims) Object::Destroy(v);
    Step();
    SceneManager::RegisterScene("Late", [&](Scene) {
        GameObject::Create("n")->AddComponent<Tracer>(&trace, "n");
        // The builder makes n first and activates q before p, the reverse of their ages. Waking
        // must still go p, q, n, by creation and not by the order of these calls.
        q->SetActive(true);
        p->SetActive(true);
    });
    trace.clear();
    SceneManager::LoadScene("Late", LoadSceneMode::Additive);
    EXPECT_EQ(trace, (Trace{"p.Awake", "p.OnEnable", "q.Awake", "q.OnEnable", "n.Awake", "n.OnEnable"}));
}
