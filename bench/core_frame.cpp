// The engine core's own share of a frame: dispatching the lifecycle steps to many
// components, culling-group evaluation, and tearing down large scenes and trees.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/culling_group.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"

using namespace engine;

namespace {
struct Spin : Clonable<Spin> {
    float angle = 0;
    void Update() override { angle += Time::deltaTime(); }
};
}  // namespace

// A frame with N active components (the budget's view has about 20,700 objects).
static void BM_FrameWithComponents(benchmark::State& state) {
    Engine eng;
    auto& clock = Time::UseClock<ManualClock>();
    for (int i = 0; i < state.range(0); ++i) GameObject::Create("o")->AddComponent<Spin>();
    for (auto _ : state) {
        clock.Advance(1.0 / 60);
        eng.RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithComponents)->Arg(1000)->Arg(20700)->Unit(benchmark::kMicrosecond);

static void BM_CullingGroupEvaluate(benchmark::State& state) {
    std::vector<BoundingSphere> spheres(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < spheres.size(); ++i) spheres[i] = {{float(i % 100), 0, float(i / 100)}, 0.01f};
    CullingGroup group;
    group.SetBoundingSpheres(spheres.data(), static_cast<int>(spheres.size()));
    group.SetBoundingSphereCount(static_cast<int>(spheres.size()));
    group.SetBoundingDistances({76});
    int changes = 0;
    group.onStateChanged = [&](const CullingGroupEvent&) { ++changes; };
    float x = 0;
    for (auto _ : state) {
        group.SetDistanceReferencePoint(Vector3{x, 0, 0});
        x = x > 50 ? 0 : x + 1;
        group.Evaluate();
    }
    benchmark::DoNotOptimize(changes);
}
BENCHMARK(BM_CullingGroupEvaluate)->Arg(700)->Arg(32768)->Unit(benchmark::kMicrosecond);

// Loading a scene over one holding N objects (each with a child and a component).
static void BM_SceneReplace(benchmark::State& state) {
    Engine eng;
    int n = static_cast<int>(state.range(0));
    SceneManager::RegisterScene("Big", [n](Scene) {
        for (int i = 0; i < n; ++i) {
            GameObject* go = GameObject::Create("o");
            GameObject::Create("c", go->transform())->AddComponent<Spin>();
        }
    });
    for (auto _ : state) SceneManager::LoadScene("Big");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SceneReplace)->Arg(10000)->Unit(benchmark::kMillisecond);

// Unloading one additively loaded scene of 20,000 objects, each with a component, by the
// shape of its hierarchy: teardown must cost the same whether the objects are roots or
// sit deep under one another. Only the unload is timed.
namespace {
constexpr int UNLOAD_OBJECTS = 20000;

enum class Shape { Flat, Room, Chains, Tree };

void BuildShape(Shape shape) {
    switch (shape) {
    case Shape::Flat:
        for (int i = 0; i < UNLOAD_OBJECTS; ++i) GameObject::Create("o")->AddComponent<Spin>();
        break;
    case Shape::Room: {
        Transform* room = GameObject::Create("Room")->transform();
        for (int i = 0; i < UNLOAD_OBJECTS; ++i) GameObject::Create("o", room)->AddComponent<Spin>();
        break;
    }
    case Shape::Chains:  // 200 chains, each 100 objects deep
        for (int c = 0; c < UNLOAD_OBJECTS / 100; ++c) {
            Transform* link = nullptr;
            for (int d = 0; d < 100; ++d) {
                GameObject* go = link ? GameObject::Create("o", link) : GameObject::Create("o");
                go->AddComponent<Spin>();
                link = go->transform();
            }
        }
        break;
    case Shape::Tree: {  // every object has four children, filled breadth first (8 levels)
        std::vector<Transform*> nodes{GameObject::Create("o")->transform()};
        for (size_t i = 0; nodes.size() < UNLOAD_OBJECTS; ++i)
            for (int k = 0; k < 4 && nodes.size() < UNLOAD_OBJECTS; ++k) {
                GameObject* go = GameObject::Create("o", nodes[i]);
                go->AddComponent<Spin>();
                nodes.push_back(go->transform());
            }
        break;
    }
    }
}
}  // namespace

static void BM_SceneUnload(benchmark::State& state, Shape shape) {
    Engine eng;
    SceneManager::RegisterScene("Shape", [shape](Scene) { BuildShape(shape); });
    for (auto _ : state) {
        state.PauseTiming();
        SceneManager::LoadScene("Shape", LoadSceneMode::Additive);
        Scene scene = SceneManager::GetSceneByName("Shape");
        state.ResumeTiming();
        SceneManager::UnloadSceneAsync(scene);
    }
    state.SetItemsProcessed(state.iterations() * UNLOAD_OBJECTS);
}
BENCHMARK_CAPTURE(BM_SceneUnload, flat, Shape::Flat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneUnload, room, Shape::Room)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneUnload, chains, Shape::Chains)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneUnload, tree, Shape::Tree)->Unit(benchmark::kMillisecond);

// Unloading a small scene (100 objects) while 20,000 objects stay in another: the cost
// should follow what goes, not what stays.
static void BM_SceneUnloadBesideLarge(benchmark::State& state) {
    Engine eng;
    for (int i = 0; i < UNLOAD_OBJECTS; ++i) GameObject::Create("stay")->AddComponent<Spin>();
    SceneManager::RegisterScene("Small", [](Scene) {
        for (int i = 0; i < 100; ++i) GameObject::Create("o")->AddComponent<Spin>();
    });
    for (auto _ : state) {
        state.PauseTiming();
        SceneManager::LoadScene("Small", LoadSceneMode::Additive);
        Scene scene = SceneManager::GetSceneByName("Small");
        state.ResumeTiming();
        SceneManager::UnloadSceneAsync(scene);
    }
}
BENCHMARK(BM_SceneUnloadBesideLarge)->Unit(benchmark::kMicrosecond);

// Unloading the 20,000-object room while N routines run on objects that stay: stopping
// the routines of each dying component should not walk every running routine.
namespace {
struct Ticker : Component {
    void OnEnable() override { StartRoutine(Tick()); }
    static Routine Tick() {
        for (;;) co_await NextFrame{};
    }
};
}  // namespace

static void BM_SceneUnloadBesideRoutines(benchmark::State& state) {
    Engine eng;
    for (int i = 0; i < state.range(0); ++i) GameObject::Create("ticker")->AddComponent<Ticker>();
    SceneManager::RegisterScene("Shape", [](Scene) { BuildShape(Shape::Room); });
    for (auto _ : state) {
        state.PauseTiming();
        SceneManager::LoadScene("Shape", LoadSceneMode::Additive);
        Scene scene = SceneManager::GetSceneByName("Shape");
        state.ResumeTiming();
        SceneManager::UnloadSceneAsync(scene);
    }
    state.SetItemsProcessed(state.iterations() * UNLOAD_OBJECTS);
}
BENCHMARK(BM_SceneUnloadBesideRoutines)->Arg(200)->Unit(benchmark::kMillisecond);

// Destroying every child of a room that stays, each with its own Destroy call (as a list
// clearing its rows does). Each detach edits the room's child list, which is kept exact
// for every callback of the same frame.
static void BM_DestroyChildrenOfAStayingRoom(benchmark::State& state) {
    Engine eng;
    auto& clock = Time::UseClock<ManualClock>();
    Transform* room = GameObject::Create("Room")->transform();
    int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i) GameObject::Create("o", room)->AddComponent<Spin>();
        std::vector<Transform*> children = room->Children();
        state.ResumeTiming();
        for (Transform* child : children) Object::Destroy(child->gameObject());
        clock.Advance(1.0 / 60);
        eng.RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DestroyChildrenOfAStayingRoom)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
