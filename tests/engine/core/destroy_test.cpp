// Deferred destruction, handle liveness, and changing the scene while it is iterated.
#include "core_fixture.h"

using namespace engine;
using coretest::CoreTest;
using coretest::Tracer;

// Checks when destroyed objects really go away, what a Ref reads afterwards and which lifecycle
// calls still run. Destroy only marks an object, together with its children and components, and
// the removal happens later in the frame that Step runs; DestroyImmediate takes effect at once.
// Most tests hold Refs to watch liveness, because a raw pointer must not be used once its object
// is gone.
TEST_F(CoreTest, DestroyWaitsForTheEndOfTheFrameAndRefsThenReadEmpty) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", parent->transform());
    Tracer* t = child->AddComponent<Tracer>(&trace, "c");
    Ref<GameObject> rp(parent), rc(child);
    Ref<Tracer> rt(t);
    Ref<Transform> rtf(child->transform());
    // Drops the Awake and OnEnable entries written when the component was added, so that only the
    // teardown is compared.
    trace.clear();

    Object::Destroy(parent);
    EXPECT_TRUE(rp && rc && rt) << "still alive until the end of the frame";
    EXPECT_TRUE(parent->IsDestroying());
    EXPECT_TRUE(child->IsDestroying());
    Step();
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rt);
    EXPECT_FALSE(rtf);
    EXPECT_TRUE(rt == nullptr);
    EXPECT_EQ(trace, (std::vector<std::string>{"c.OnDisable", "c.OnDestroy"})) << "no frame calls once destroying";
}

TEST_F(CoreTest, StaleHandleDoesNotResolveToAReusedSlot) {
    GameObject* a = GameObject::Create("a");
    Ref<GameObject> ra(a);
    Object::DestroyImmediate(a);
    EXPECT_FALSE(ra);
    // New objects reuse the freed slot; the old handle must not see them.
    std::vector<Ref<GameObject>> fresh;
    for (int i = 0; i < 4; ++i) fresh.emplace_back(GameObject::Create("n"));
    EXPECT_FALSE(ra);
    EXPECT_EQ(ra.Get(), nullptr);
    for (auto& r : fresh) EXPECT_TRUE(r);
    // The old handle must also compare unequal to a handle of a new object that may sit in the
    // same slot.
    EXPECT_FALSE(ra == fresh[0]);
}

TEST_F(CoreTest, DestroyingAComponentLeavesTheObject) {
    GameObject* go = GameObject::Create("a");
    Tracer* t = go->AddComponent<Tracer>(&trace, "t");
    Ref<Tracer> rt(t);
    Object::Destroy(t);
    EXPECT_EQ(go->GetComponent<Tracer>(), nullptr) << "a component being destroyed is no longer found";
    Step();
    EXPECT_FALSE(rt);
    EXPECT_TRUE(Ref<GameObject>(go));
    // Only the Transform is left. Destroying that one on its own is refused with an error, as the
    // next lines check.
    EXPECT_EQ(go->AllComponents().size(), 1u);

    LogCapture log;
    Object::Destroy(go->transform());
    Step();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Transform"));
    EXPECT_NE(go->transform(), nullptr);
}

TEST_F(CoreTest, OnDestroyOnlyForComponentsThatAwoke) {
    GameObject* go = GameObject::Create("a");
    // The object must be inactive before the component is added, otherwise Awake would run at once
    // and OnDestroy would be due later.
    go->SetActive(false);
    go->AddComponent<Tracer>(&trace, "never");
    Object::Destroy(go);
    Step();
    EXPECT_TRUE(trace.empty());
}

TEST_F(CoreTest, DestroyAndCreateDuringUpdateAreSafe) {
    // Each killer destroys the next object in line and creates a new one; the
    // destroyed ones still in this frame's list are skipped.
    struct Killer : Component {
        Ref<GameObject> victim;
        std::vector<std::string>* trace;
        std::string id;
        Killer(std::vector<std::string>* t, std::string n) : trace(t), id(std::move(n)) {}
        void Update() override {
            trace->push_back(id);
            if (victim) Destroy(victim);
            // The null trace keeps the spawned tracers from writing into the order being compared.
            GameObject::Create("spawn")->AddComponent<Tracer>(nullptr, "s");
        }
    };
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c");
    a->AddComponent<Killer>(&trace, "a")->victim = b;
    b->AddComponent<Killer>(&trace, "b");
    c->AddComponent<Killer>(&trace, "c");
    Ref<GameObject> rb(b);
    Step();
    // Killer b is marked by a before its turn comes, so it never updates, while c still does. The
    // two that ran spawn one tracer each, hence the count of 2 below.
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(rb);
    EXPECT_EQ(FindObjectsOfType<Tracer>().size(), 2u);
}

TEST_F(CoreTest, DestroyWithDelayUsesGameTime) {
    GameObject* go = GameObject::Create("a");
    Ref<GameObject> r(go);
    Object::Destroy(go, 0.25f);
    // 0.2 s of game time is short of the 0.25 s delay. The second at scale 0 adds nothing, and the
    // last step brings the total to 0.3 s.
    Step(0.1, 2);
    EXPECT_TRUE(r);
    Time::SetTimeScale(0.0f);
    Step(1.0);
    EXPECT_TRUE(r) << "no game time passes at scale 0";
    Time::SetTimeScale(1.0f);
    Step(0.1);
    EXPECT_FALSE(r);
}

TEST_F(CoreTest, OnDestroyMayDestroyOthers) {
    struct Chain : Component {
        Ref<GameObject> next;
        int* count;
        explicit Chain(int* c) : count(c) {}
        void OnDestroy() override {
            ++*count;
            if (next) Destroy(next);
        }
    };
    int count = 0;
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c");
    a->AddComponent<Chain>(&count)->next = b;
    b->AddComponent<Chain>(&count)->next = c;
    c->AddComponent<Chain>(&count);
    Ref<GameObject> rc(c);
    Object::Destroy(a);
    // A single frame must clear the whole chain: objects destroyed from within OnDestroy go in the
    // same pass, not one per frame.
    Step();
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(rc);
}
