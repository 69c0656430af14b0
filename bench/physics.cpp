// Physics in a museum-sized world: a physics step with thousands of still colliders and
// a few moving bodies, a grenade's burst of 400 rays, and a frame of the character
// capsule's movement.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

using namespace engine;

namespace {

// Rooms of blocks and canvases on a grid: `count` still boxes in all.
void BuildMuseum(int count) {
    // Google Benchmark may call a benchmark function several times while it settles the iteration
    // count, so each build must start from an empty world.
    World::Reset();
    GameObject::Create("Floor")->AddComponent<BoxCollider>()->SetSize({2000, 1, 2000});
    for (int i = 0; i < count; ++i) {
        auto* go = GameObject::Create("Block");
        // Sixty blocks to a row, 3 apart both ways: block 125 is column 5 of row 2, at x -75 and z
        // -84.
        go->transform()->SetPosition({float(i % 60) * 3.0f - 90, 1.5f, float(i / 60) * 3.0f - 90});
        go->AddComponent<BoxCollider>()->SetSize({2, 3, 0.2f});
    }
    // The ray benchmark runs no physics step, so the positions set above must reach the colliders
    // here.
    Physics::SyncTransforms();
}

}  // namespace

static void BM_PhysicsStepStillWorld(benchmark::State& state) {
    BuildMuseum(int(state.range(0)));
    for (int i = 0; i < 20; ++i) {
        auto* go = GameObject::Create("Grenade");
        go->transform()->SetPosition({float(i), 5, 0});
        go->AddComponent<SphereCollider>()->SetRadius(0.1f);
        go->AddComponent<Rigidbody>();
    }
    // The grenades are not put back between iterations, so each step goes on from where the last
    // one left them.
    for (auto _ : state) Physics::Simulate(0.02f);
    World::Reset();
}
BENCHMARK(BM_PhysicsStepStillWorld)->Arg(700)->Arg(3000)->Unit(benchmark::kMicrosecond);

static void BM_GrenadeBurst400Rays(benchmark::State& state) {
    BuildMuseum(3000);
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 400; ++i) {
            // Spreads the rays evenly over a sphere: z falls in equal steps of 0.005 from 0.9975
            // to -0.9975 while the angle turns. The half keeps z off both poles, and r makes each
            // direction unit length.
            float a = i * 2.39996f, z = 1 - 2 * (i + 0.5f) / 400;
            float r = std::sqrt(1 - z * z);
            RaycastHit hit;
            hits += Physics::Raycast({0, 1.5f, 0}, {r * std::cos(a), z, r * std::sin(a)}, hit, 30);
        }
    }
    benchmark::DoNotOptimize(hits);
    World::Reset();
}
BENCHMARK(BM_GrenadeBurst400Rays)->Unit(benchmark::kMicrosecond);

static void BM_CharacterMove(benchmark::State& state) {
    BuildMuseum(3000);
    auto* go = GameObject::Create("Player");
    go->transform()->SetPosition({1.5f, 0.6f, 1.5f});
    auto* cc = go->AddComponent<CharacterController>();
    cc->SetCenter({0, 1, 0});
    int i = 0;
    for (auto _ : state) {
        // Turning 0.05 radians a move brings the heading round in about 126 moves, so the player
        // circles near its start instead of leaving the blocks. The downward part presses it to
        // the floor on each move.
        float a = float(i++) * 0.05f;
        cc->Move({std::cos(a) * 0.1f, -0.2f, std::sin(a) * 0.1f});
    }
    World::Reset();
}
BENCHMARK(BM_CharacterMove)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
