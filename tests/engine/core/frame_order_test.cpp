// The frame runs its stages in the documented order, physics steps follow the fixed
// step, and execution order puts a component first.
#include "core_fixture.h"

#include "engine/core/routine.h"

using namespace engine;
using coretest::CoreTest;
using coretest::Tracer;

namespace {

// Records engine systems, components and a routine in one shared trace, and compares that trace
// with the expected order of a frame. Systems and tracers append to the fixture's vector as the
// engine calls them, so a clear before each Step isolates a single frame. Other tests count
// physics steps under a changing time scale and check what ends Run. The step lengths are chosen
// against a fixed step of 0.02 s, and time left over from one frame carries into the next.
struct TraceSystem : EngineSystem {
    std::vector<std::string>* trace;
    bool wantQuit = false;
    explicit TraceSystem(std::vector<std::string>* t) : trace(t) {}
    void PollEvents() override { trace->push_back("sys.PollEvents"); }
    // Adding 0.5 before the cast rounds to the nearest millisecond, so 0.02 is written as 20 even
    // if the float product falls just below it.
    void PhysicsStep(float dt) override { trace->push_back("sys.PhysicsStep " + std::to_string(int(dt * 1000 + 0.5f))); }
    void Render() override { trace->push_back("sys.Render"); }
    void AudioUpdate() override { trace->push_back("sys.AudioUpdate"); }
    void Shutdown() override { trace->push_back("sys.Shutdown"); }
    bool QuitRequested() override { return wantQuit; }
};

struct RoutineTracer : Tracer {
    using Tracer::Tracer;
    // The body runs up to its first co_await inside StartRoutine, so the first "routine" entry
    // comes right after Start and before Update. In later frames it resumes after Update and
    // before LateUpdate.
    Routine Loop() {
        for (;;) {
            Log("routine");
            co_await NextFrame{};
        }
    }
    void Start() override {
        Tracer::Start();
        (void)StartRoutine(Loop());
    }
};

struct Destroyer : Component {
    std::vector<std::string>* trace;
    explicit Destroyer(std::vector<std::string>* t) : trace(t) {}
    // Destroying in LateUpdate shows where deferred removal falls: OnDestroy appears after
    // LateUpdate and before Render of the same frame.
    void LateUpdate() override { Destroy(gameObject()); }
    void OnDestroy() override { trace->push_back("d.OnDestroy"); }
};

}  // namespace

TEST_F(CoreTest, OneFrameRunsTheStagesInOrder) {

    engine->AddSystem<TraceSystem>(&trace);
    GameObject* go = GameObject::Create("a");
    go->AddComponent<RoutineTracer>(&trace, "a");
    GameObject* doomed = GameObject::Create("d");
    doomed->AddComponent<Destroyer>(&trace);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    trace.clear();

    Step(0.05);  // two physics steps of 0.02; FixedUpdate waits for Start
    EXPECT_EQ(trace, (std::vector<std::string>{"sys.PollEvents", "sys.PhysicsStep 20", "sys.PhysicsStep 20", "a.Start",
                                               "a.routine", "a.Update", "a.LateUpdate", "d.OnDestroy", "sys.Render",
                                               "sys.AudioUpdate"}));
    trace.clear();

    Step(0.05);  // 0.01 left over + 0.05: three steps
    // FixedUpdate comes before each physics step, not once per frame. The three steps use up 0.06
    // s, so nothing is left for the next frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"sys.PollEvents", "a.FixedUpdate", "sys.PhysicsStep 20", "a.FixedUpdate",
                                               "sys.PhysicsStep 20", "a.FixedUpdate", "sys.PhysicsStep 20", "a.Update",
                                               "a.routine", "a.LateUpdate", "sys.Render", "sys.AudioUpdate"}));
    trace.clear();

    Step(0.01);  // less than a fixed step: no physics this frame
    EXPECT_EQ(trace, (std::vector<std::string>{"sys.PollEvents", "a.Update", "a.routine", "a.LateUpdate", "sys.Render",
                                               "sys.AudioUpdate"}));
    trace.clear();

    engine->Shutdown();
    // Components are told of the quit first, then the systems shut down, and the objects are
    // destroyed last. OnDisable and OnDestroy thus run after the systems' Shutdown.
    EXPECT_EQ(trace, (std::vector<std::string>{"a.OnApplicationQuit", "sys.Shutdown", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(CoreTest, ExecutionOrderPutsLowerFirstThenCreationOrder) {

    GameObject::Create("a")->AddComponent<Tracer>(&trace, "late", 10);
    GameObject::Create("b")->AddComponent<Tracer>(&trace, "plain1");
    GameObject::Create("c")->AddComponent<Tracer>(&trace, "first", -100);
    GameObject::Create("d")->AddComponent<Tracer>(&trace, "plain2");
    // The first frame also runs Start; clearing after it leaves one settled frame to compare.
    Step();
    trace.clear();
    Step();
    std::vector<std::string> updates;
    for (auto& t : trace)
        if (t.ends_with(".Update")) updates.push_back(t);
    EXPECT_EQ(updates, (std::vector<std::string>{"first.Update", "plain1.Update", "plain2.Update", "late.Update"}));
}

TEST_F(CoreTest, TimeAdvancesWithScaleAndPhysicsFollowsGameTime) {
    int physics = 0;
    struct Count : EngineSystem {
        int* n;
        explicit Count(int* p) : n(p) {}
        void PhysicsStep(float) override { ++*n; }
    };
    engine->AddSystem<Count>(&physics);
    Step(0.1);
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    // 0.1 s holds five steps of 0.02 s.
    EXPECT_EQ(physics, 5);

    Time::SetTimeScale(0.5f);
    Step(0.1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    // Scaled time is 0.1 + 0.05, while unscaled time is 0.1 + 0.1.
    EXPECT_NEAR(Time::time(), 0.15f, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 0.2f, 1e-6);
    EXPECT_EQ(physics, 7);  // 0.05 of game time is two steps and a half

    Time::SetTimeScale(0.0f);
    Step(0.1, 3);
    EXPECT_EQ(physics, 7);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    // Real time keeps running at scale 0: 0.2 + 3 * 0.1 = 0.5 s.
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.5f, 1e-6);

    // A stall is capped so it cannot turn into a burst of steps.
    Time::SetTimeScale(1.0f);
    Step(5.0);
    EXPECT_NEAR(Time::deltaTime(), Time::DEFAULT_MAXIMUM_DELTA_TIME, 1e-6);
    // The cap applies to deltaTime only; the real time counter takes in the full 5 seconds.
    EXPECT_NEAR(Time::realtimeSinceStartup(), 5.5f, 1e-5);
}

TEST_F(CoreTest, RunStopsOnQuitRequestsAndFrameLimit) {

    auto& sys = engine->AddSystem<TraceSystem>(&trace);
    struct Quitter : Component {
        int frames = 0;
        void Update() override {
            if (++frames == 3) Engine::RequestQuit();
        }
    };
    GameObject::Create("q")->AddComponent<Quitter>();
    // The request is made during the third update, and that frame still counts in the result.
    EXPECT_EQ(engine->Run(100), 3);
    EXPECT_TRUE(engine->quitRequested());

    // Resetting first destroys the old engine before the new one is built. Assigning alone would
    // construct the second while the first was still alive.
    engine.reset();
    engine = std::make_unique<Engine>();
    auto& sys2 = engine->AddSystem<TraceSystem>(&trace);
    (void)sys;
    sys2.wantQuit = true;  // the window was closed
    // The flag is set before Run starts, yet one frame is still counted.
    EXPECT_EQ(engine->Run(100), 1);

    engine.reset();
    engine = std::make_unique<Engine>();
    EXPECT_EQ(engine->Run(7), 7);
}
