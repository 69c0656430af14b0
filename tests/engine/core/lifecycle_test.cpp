// Awake, OnEnable, Start and OnDisable through activation of the hierarchy and enabling.
#include "core_fixture.h"

using namespace engine;
using coretest::CoreTest;
using coretest::Tracer;

TEST_F(CoreTest, ActivationCascadesThroughTheHierarchy) {

    GameObject* parent = GameObject::Create("p");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("c", parent->transform());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    child->AddComponent<Tracer>(&trace, "c");
    EXPECT_TRUE(trace.empty()) << "Awake waits until the object is active in the hierarchy";
    Step();
    EXPECT_TRUE(trace.empty()) << "inactive objects get no frame calls";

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
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"c.OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
}

TEST_F(CoreTest, DisabledComponentAwakesButWaitsForEnableAndStart) {

    GameObject* go = GameObject::Create("a");
    go->SetActive(false);
    auto* t = go->AddComponent<Tracer>(&trace, "a");
    t->SetEnabled(false);
    go->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake"}));
    Step();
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
    go->transform()->SetParent(off->transform());
    EXPECT_EQ(trace, (std::vector<std::string>{"a.OnDisable"}));
    go->transform()->SetParent(nullptr);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
}

TEST_F(CoreTest, ComponentsAddedDuringUpdateStartNextFrame) {

    struct Spawner : Component {
        std::vector<std::string>* trace;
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
    EXPECT_EQ(trace, (std::vector<std::string>{"s.Awake", "s.OnEnable"}));
    trace.clear();
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"s.Start", "s.Update", "s.LateUpdate"}));
}

TEST_F(CoreTest, AwakeThatDeactivatesItsObjectSkipsOnEnable) {
    struct SelfOff : Tracer {
        using Tracer::Tracer;
        void Awake() override {
            Tracer::Awake();
            gameObject()->SetActive(false);
        }
    };

    GameObject::Create("a")->AddComponent<SelfOff>(&trace, "a");
    EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake"}));
}

TEST_F(CoreTest, QuitReachesAwokenComponentsOnInactiveObjects) {
    GameObject* off = GameObject::Create("off");
    off->AddComponent<Tracer>(&trace, "woke");
    off->SetActive(false);
    GameObject* never = GameObject::Create("never");
    never->SetActive(false);
    never->AddComponent<Tracer>(&trace, "never");
    trace.clear();
    engine->Shutdown();
    EXPECT_EQ(trace, (std::vector<std::string>{"woke.OnApplicationQuit", "woke.OnDestroy"}));
}
