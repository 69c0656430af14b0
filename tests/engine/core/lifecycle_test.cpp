// Awake, OnEnable, Start and OnDisable through activation of the hierarchy and enabling.
#include <algorithm>
#include <functional>
#include <utility>

#include "core_fixture.h"

using namespace engine;
using coretest::CoreTest;
using coretest::Tracer;

TEST_F(CoreTest, ActivationCascadesThroughTheHierarchy) {

    GameObject* parent = GameObject::Create("p");
    // Switched off first, so the child is born under an inactive parent: its own flag is on, yet
    // it is not active in the hierarchy.
    parent->SetActive(false);
    GameObject* child = GameObject::Create("c", parent->transform());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    child->AddComponent<Tracer>(&trace, "c");
    EXPECT_TRUE(trace.empty()) << "Awake waits until the object is active in the hierarchy";
    Step();
    EXPECT_TRUE(trace.empty()) << "inactive objects get no frame calls";

    // The held back Awake and OnEnable run inside this call, without a frame. Start still waits
    // for the next Step.
    parent->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    trace.clear();

    parent->SetActive(false);
    EXPECT_EQ(trace, (std::vector<std::string>{"c.OnDisable"}));
    trace.clear();
    parent->SetActive(true);  // Awake runs once only; Start has not run yet
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"c.OnEnable", "c.Start", "c.Update", "c.LateUpdate"}));
    trace.clear();

    // A child switched off itself stays off when its parent comes back.
    child->SetActive(false);
    // The parent's round trip adds nothing to the trace: the child is already off, so the single
    // OnDisable comes from its own SetActive(false).
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"c.OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
}

TEST_F(CoreTest, DisabledComponentAwakesButWaitsForEnableAndStart) {

    GameObject* go = GameObject::Create("a");
    // The object is off while the component is added, which leaves room to disable it before
    // Awake. On an active object AddComponent would already have run OnEnable.
    go->SetActive(false);
    auto* t = go->AddComponent<Tracer>(&trace, "a");
    t->SetEnabled(false);
    go->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake"}));
    Step();
    // Still only the Awake: a frame gives a disabled component neither Start nor Update.
    EXPECT_EQ(trace.size(), 1u);
    EXPECT_FALSE(t->isActiveAndEnabled());

    t->SetEnabled(true);
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
    trace.clear();
    t->SetEnabled(false);
    t->SetEnabled(false);  // no second OnDisable
    EXPECT_EQ(trace, (std::vector<std::string>{"a.OnDisable"}));
}

TEST_F(CoreTest, ReparentingUnderAnInactiveParentDisables) {

    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Tracer>(&trace, "a");
    trace.clear();
    // The object's own active flag does not change here, only its state in the hierarchy, and that
    // is enough to call OnDisable. Moving it back calls OnEnable without a second Awake.
    go->transform()->SetParent(off->transform());
    EXPECT_EQ(trace, (std::vector<std::string>{"a.OnDisable"}));
    go->transform()->SetParent(nullptr);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
}

TEST_F(CoreTest, ComponentsAddedDuringUpdateStartNextFrame) {

    struct Spawner : Component {
        std::vector<std::string>* trace;
        // Limits the spawner to one object; otherwise the second Step would spawn another and put
        // a new Awake in the trace.
        bool done = false;
        explicit Spawner(std::vector<std::string>* t) : trace(t) {}
        void Update() override {
            if (done) return;
            done = true;
            GameObject::Create("spawned")->AddComponent<Tracer>(trace, "s");
        }
    };
    GameObject::Create("spawner")->AddComponent<Spawner>(&trace);
    Step();
    // Awake and OnEnable run inside AddComponent, in the middle of the spawner's Update. The rest
    // of that frame passes the newcomer by, LateUpdate included.
    EXPECT_EQ(trace, (std::vector<std::string>{"s.Awake", "s.OnEnable"}));
    trace.clear();
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"s.Start", "s.Update", "s.LateUpdate"}));
}

TEST_F(CoreTest, AwakeThatDeactivatesItsObjectSkipsOnEnable) {
    struct SelfOff : Tracer {
        using Tracer::Tracer;
        void Awake() override {
            // Recorded before the object goes off, so the trace proves that Awake ran. No
            // OnDisable follows either, because the component was never enabled.
            Tracer::Awake();
            gameObject()->SetActive(false);
        }
    };

    GameObject::Create("a")->AddComponent<SelfOff>(&trace, "a");
    EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake"}));
}

TEST_F(CoreTest, QuitReachesAwokenComponentsOnInactiveObjects) {
    GameObject* off = GameObject::Create("off");
    // Added while its object is active, so it has had its Awake. The one named never is added to
    // an inactive object and has not.
    off->AddComponent<Tracer>(&trace, "woke");
    off->SetActive(false);
    GameObject* never = GameObject::Create("never");
    never->SetActive(false);
    never->AddComponent<Tracer>(&trace, "never");
    trace.clear();
    engine->Shutdown();
    // Quit and destruction reach only what has awoken. There is no OnDisable here, since switching
    // the object off already delivered it before the trace was cleared.
    EXPECT_EQ(trace, (std::vector<std::string>{"woke.OnApplicationQuit", "woke.OnDestroy"}));
}

namespace {
// Runs `hook` from one of its own frame steps, once.
struct Hook : engine::Clonable<Hook> {
    // Name of the step that fires the hook; an empty name matches none of them.
    std::string step;
    std::function<void()> hook;
    int order = 0;
    Hook() = default;
    Hook(std::string s, std::function<void()> h, int o) : step(std::move(s)), hook(std::move(h)), order(o) {}
    int ExecutionOrder() const override { return order; }
    void Fire(const char* now) {
        // The exchange empties hook before the call, so later frames find nothing to run, even if
        // the call itself leads back here.
        if (hook && step == now) std::exchange(hook, nullptr)();
    }
    void Start() override { Fire("Start"); }
    void Update() override { Fire("Update"); }
    void LateUpdate() override { Fire("LateUpdate"); }
};
}  // namespace

// A component that cannot start waits through frames in which nothing changes; whatever
// way it later becomes able to run, from outside or from another component's step (also
// one that runs after its own turn in the frame), it starts within a frame.
TEST_F(CoreTest, WaitingComponentsStartWhenTheyBecomeAbleToRun) {
    struct Case {
        const char* name;
        const char* wakerStep;  // "" wakes from outside between frames
        // Places the waker in the frame relative to the sleeper: 10 puts its turn after the
        // sleeper's, -10 before it.
        int wakerOrder;
        bool byEnable;  // enable the component, or activate its object
    };
    const Case cases[] = {
        {"object activated between frames", "", 0, false},
        {"component enabled between frames", "", 0, true},
        {"enabled by an Update", "Update", 10, true},
        {"activated by a LateUpdate", "LateUpdate", 10, false},
        {"enabled by a later Start", "Start", 10, true},
        {"activated by an earlier Start", "Start", -10, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        trace.clear();
        GameObject* sleeperObject = GameObject::Create("sleeper");
        auto* sleeper = sleeperObject->AddComponent<Tracer>(&trace, "s");
        if (tc.byEnable)
            sleeper->SetEnabled(false);
        else
            sleeperObject->SetActive(false);
        // Captures copies of the pointers and of the flag, so the Hook can keep the function and
        // call it frames later.
        auto wake = [sleeper, sleeperObject, byEnable = tc.byEnable] {
            if (byEnable)
                sleeper->SetEnabled(true);
            else
                sleeperObject->SetActive(true);
        };
        GameObject* wakerObject = GameObject::Create("waker");
        // Off before the Hook is added; otherwise the Hook would run, and wake the sleeper, during
        // the idle frames below.
        wakerObject->SetActive(false);
        wakerObject->AddComponent<Hook>(tc.wakerStep, wake, tc.wakerOrder);
        // Idle frames let the sleeper settle into waiting, so the wake has to be noticed later and
        // not just on the first frame. No component may start in them.
        Step(0.1, 5);
        for (const std::string& t : trace) EXPECT_EQ(t.find(".Start"), std::string::npos) << t;
        if (*tc.wakerStep)
            wakerObject->SetActive(true);  // its own first frame runs the hook
        else
            wake();
        // Three frames cover the latest wake: a LateUpdate in the first is too late for that
        // frame, so Start comes in the second, and Updates in the second and third make the two
        // required below.
        Step(0.1, 3);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "s.Start"), 1);
        EXPECT_GE(std::count(trace.begin(), trace.end(), "s.Update"), 2);
        // The trace is shared by all cases, so a sleeper left alive would go on adding its calls
        // to the next case's counts.
        GameObject::DestroyImmediate(sleeperObject);
        GameObject::DestroyImmediate(wakerObject);
    }
}
