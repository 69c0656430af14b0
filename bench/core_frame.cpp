// The engine core's own share of a frame: dispatching the lifecycle steps to many
// components, culling-group evaluation, and unloading a large scene.
#include <benchmark/benchmark.h>

#include "engine/core/culling_group.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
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

BENCHMARK_MAIN();
