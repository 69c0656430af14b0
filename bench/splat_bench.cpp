// The paint splats' cost. BM_SplatsInGallery: a camera at eye height in the endless
// gallery (the real room designs, 30 rooms) turning slowly on the spot, with the splat
// ring empty (/0) or holding all 20,000 splats, shot onto the rooms' floors and walls by
// rays from the rooms' middles (/1). Reported per frame: CPU time (median, 99th
// percentile), draw calls and triangles. BM_GrenadeBurst: one grenade bursting in the
// middle of a room with the full ring in view; reported: the frames the burst took, the
// burst's own work per frame (the frame's CPU time less the same frame without a burst),
// its worst frame against the 9 ms budget, and the splats it made.
//   ./build/bench/bench_splat_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "game/attractions/grenade.h"
#include "game/attractions/splat_manager.h"
#include "game/frame/game_shaders.h"
#include "game/frame/player_body.h"
#include "game/gallery/gallery_spawner.h"
#include "game/scenes/endless_gallery.h"
#include "game/scenes/paint_gun_builder.h"

using namespace engine;

namespace {

constexpr int ROOMS = 30;
constexpr double FRAME = 1.0 / 60;

struct Gallery {
    RenderSystem* graphics = nullptr;
    std::unique_ptr<Engine> engine;
    ManualClock* clock = nullptr;
    Transform* walker = nullptr;
    Transform* eye = nullptr;
    game::GallerySpawner* spawner = nullptr;
    float yaw = 0;

    void Frame() {
        clock->Advance(FRAME);
        engine->RunFrame();
    }
    double TimedFrame() {
        const auto start = std::chrono::steady_clock::now();
        Frame();
        const auto end = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::milli>(end - start).count();
    }
    void Turn(float degrees) {
        yaw += degrees;
        walker->SetRotation(Quaternion::Euler(0, yaw, 0));
    }
};

// Shoots the whole ring onto the rooms, room by room as play paints them: rays from each
// room's middle at chest height in random directions, as a gun or grenade would.
void FillRing(Gallery& g) {
    game::SplatManager::ForgetAll();
    const auto& rooms = g.spawner->ChunkList();
    const int perRoom = game::SplatManager::POOL_SIZE / static_cast<int>(rooms.size()) + 1;
    int made = 0, tries = 0;
    while (made < game::SplatManager::POOL_SIZE && tries < 10 * game::SplatManager::POOL_SIZE) {
        ++tries;
        const auto& room = rooms[static_cast<size_t>(made / perRoom) % rooms.size()];
        const Vector3 from =
            room->t->position() + Vector3{Random::Range(-4.0f, 4.0f), 1.5f, Random::Range(-4.0f, 4.0f)};
        RaycastHit hit;
        if (!Physics::Raycast(from, Random::onUnitSphere(), hit, 30, game::PaintShotMask())) continue;
        game::SplatManager::CreateSplat(hit, Color(Random::value(), Random::value(), Random::value(), 1),
                                        Random::Range(1.2f, 4.2f));
        ++made;
    }
}

Gallery& TheGallery() {
    static Gallery g = [] {
        Gallery s;
        auto graphics = RenderSystem::CreateSurfaceless(1280, 720);
        if (!graphics) return s;
        graphics->SetMultisampling(0);
        PlayerPrefs::UseInMemory();
        s.engine = std::make_unique<Engine>();
        s.clock = &Time::UseClock<ManualClock>();
        s.engine->AddSystem<PhysicsSystem>();
        s.graphics = static_cast<RenderSystem*>(&s.engine->AddSystem(std::move(graphics)));
        Random::InitState(7);
        game::RegisterGameShaders();
        Scene scene = SceneManager::GetActiveScene();
        s.walker = GameObject::Create("Walker", scene)->transform();
        game::PlayerBody::Track(s.walker);
        GameObject* eye = GameObject::Create("Eye", s.walker);
        eye->tag = "MainCamera";
        eye->transform()->SetLocalPosition({0, 1.7f, 0});
        Camera* cam = eye->AddComponent<Camera>();
        cam->fieldOfView = 70;
        cam->clearFlags = CameraClearFlags::SolidColor;
        s.eye = eye->transform();
        s.spawner = game::BuildEndlessGallery(scene, *s.walker).spawner;
        // Grow the gallery by walking left from the entrance, one column at a time.
        for (int col = 0; s.spawner->ChunkList().size() < static_cast<size_t>(ROOMS) && col < 20; ++col)
            for (int row = -2; row <= 2 && s.spawner->ChunkList().size() < static_cast<size_t>(ROOMS); ++row) {
                s.walker->SetPosition(game::GallerySpawner::IndexToPosition({-1 - col, row}));
                for (int f = 0; f < 10; ++f) s.Frame();
            }
        s.spawner->SetEnabled(false);
        for (int f = 0; f < 120; ++f) s.Frame();  // the last rooms rise
        s.walker->SetPosition(game::GallerySpawner::IndexToPosition({-2, 0}) + Vector3{0, 0.05f, 0});
        for (int f = 0; f < 20; ++f) s.Frame();
        s.graphics->WaitForGpu();
        return s;
    }();
    return g;
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

void BM_SplatsInGallery(benchmark::State& state) {
    Gallery& g = TheGallery();
    if (!g.graphics) {
        state.SkipWithError("no GL context");
        return;
    }
    if (state.range(0) == 0) game::SplatManager::ForgetAll();
    else FillRing(g);
    for (int f = 0; f < 10; ++f) g.Frame();  // uploads settle
    g.graphics->WaitForGpu();
    std::vector<double> millis;
    double draws = 0, triangles = 0;
    for (auto _ : state) {
        g.Turn(0.5f);
        const double ms = g.TimedFrame();
        state.PauseTiming();
        millis.push_back(ms);
        draws += g.graphics->lastFrameStats().drawCalls;
        triangles += g.graphics->lastFrameStats().triangles;
        g.graphics->WaitForGpu();
        state.ResumeTiming();
    }
    const double frames = std::max<double>(1, static_cast<double>(millis.size()));
    state.counters["median_ms"] = Percentile(millis, 0.5);
    state.counters["p99_ms"] = Percentile(millis, 0.99);
    state.counters["draw_calls"] = draws / frames;
    state.counters["triangles"] = triangles / frames;
    state.counters["splats"] = game::SplatManager::ActiveCount();
}
BENCHMARK(BM_SplatsInGallery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);

// A grenade as the scenes build it, but with only what the burst needs.
game::Grenade* GrenadeAt(Vector3 pos) {
    GameObject* go = GameObject::Create("Grenade");
    go->layer = LayerMask::NameToLayer("Ignore Raycast");
    auto* collider = go->AddComponent<SphereCollider>();
    collider->SetRadius(0.16f);
    auto* body = go->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    go->transform()->SetPosition(pos);
    auto* grenade = go->AddComponent<game::Grenade>();
    grenade->mainT = Ref<Transform>(go->transform());
    grenade->mainRigidbody = Ref<Rigidbody>(body);
    grenade->mainCollider = Ref<Collider>(collider);
    grenade->explodeTime = 0;
    grenade->layerMask = game::PaintShotMask();
    grenade->Execute({});
    return grenade;
}

void BM_GrenadeBurst(benchmark::State& state) {
    Gallery& g = TheGallery();
    if (!g.graphics) {
        state.SkipWithError("no GL context");
        return;
    }
    FillRing(g);
    for (int f = 0; f < 10; ++f) g.Frame();
    g.graphics->WaitForGpu();
    std::vector<double> work;
    double frames = 0, splats = 0, bursts = 0, worst = 0;
    const Vector3 centre = game::GallerySpawner::IndexToPosition({-2, 0}) + Vector3{2, 0.3f, 3};
    for (auto _ : state) {
        // The same frame without a burst, for the baseline.
        std::vector<double> quiet;
        for (int f = 0; f < 5; ++f) {
            quiet.push_back(g.TimedFrame());
            g.graphics->WaitForGpu();
        }
        const double baseline = Percentile(quiet, 0.5);
        const int before = game::SplatManager::splatPoolIndex();
        game::Grenade* grenade = GrenadeAt(centre);
        while (!grenade->burst()) g.Frame();
        int burstFrames = 0;
        while (grenade->raysCast() < game::Grenade::SPLAT_RAYS && burstFrames < 1000) {
            const double ms = g.TimedFrame();
            g.graphics->WaitForGpu();
            ++burstFrames;
            work.push_back(std::max(0.0, ms - baseline));
            worst = std::max(worst, ms - baseline);
        }
        splats += (game::SplatManager::splatPoolIndex() - before + game::SplatManager::POOL_SIZE) %
                  game::SplatManager::POOL_SIZE;
        frames += burstFrames;
        bursts += 1;
        Object::DestroyImmediate(grenade->gameObject());
    }
    state.counters["burst_frames"] = frames / std::max(1.0, bursts);
    state.counters["burst_work_ms"] = Percentile(work, 0.5);
    state.counters["worst_frame_ms"] = worst;
    state.counters["budget_ms"] = game::Grenade::BURST_BUDGET_SECONDS * 1000;
    state.counters["splats"] = splats / std::max(1.0, bursts);
}
BENCHMARK(BM_GrenadeBurst)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
