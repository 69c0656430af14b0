// A walk through the endless gallery: the real room designs grown by the GallerySpawner
// around a walker, 60 rooms, 700 blank canvases on their mounts (distance-culled as loaded
// paintings are), and 20,000 paint splats on the floors, drawn either as 20,000 sprite
// renderers (/0, the naive form, for comparison) or by the game's own splat ring, a few
// dynamic meshes of quads (/1). Two more runs break the cost down: /2 as /1 with the
// canvases' signs hidden, /3 as /1 without canvases. The walker strolls along the rooms at walking
// pace with the camera at eye height, through the headless GL context and the physics.
// Each iteration is one whole engine frame (game update, physics, culling, drawing);
// reported per frame: the CPU time's median and 99th percentile, draw calls and triangles
// (means over the run). The GPU (llvmpipe here) is waited for outside the timing.
// With GALLERY_WALK_SHOTS=<folder>, each run first writes what it shows as
// <folder>/gallery_walk_<run>.png (the walk is the same every time, so two builds' pictures
// can be compared pixel for pixel).
//   ./build/bench/bench_gallery_walk_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/attractions/splat_manager.h"
#include "game/attractions/splat_sprites.h"
#include "game/frame/cull_when_far_from_player.h"
#include "game/frame/game_shaders.h"
#include "game/frame/player_body.h"
#include "game/gallery/gallery_spawner.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/scenes/endless_gallery.h"

using namespace engine;

namespace {

constexpr int ROOMS = 60;
constexpr int CANVASES = 700;
constexpr int SPLATS = 20000;
constexpr double FRAME = 1.0 / 60;
constexpr float WALK_SPEED = 4.0f;  // units per second

struct Walk {
    RenderSystem* graphics = nullptr;
    std::unique_ptr<Engine> engine;
    ManualClock* clock = nullptr;
    Transform* walker = nullptr;
    game::GallerySpawner* spawner = nullptr;
    std::vector<Vector3> path;  // cell centres, walked in order and back
    int canvases = 0;
    float walked = 0;
    GameObject* spriteSplats = nullptr;  // parent of the splats as sprite renderers
    GameObject* meshSplats = nullptr;    // the splat ring's meshes
    std::vector<game::GalleryPaintingCanvas*> hung;

    void Frame() {
        clock->Advance(FRAME);
        engine->RunFrame();
    }
    // The walker's place `walked` units along the path (there and back again).
    void Place() {
        const float legs = static_cast<float>(path.size() - 1) * game::GallerySpawner::CHUNK_SIZE;
        float d = std::fmod(walked, 2 * legs);
        if (d > legs) d = 2 * legs - d;
        const float leg = d / game::GallerySpawner::CHUNK_SIZE;
        const size_t i = std::min(static_cast<size_t>(leg), path.size() - 2);
        const Vector3 a = path[i], b = path[i + 1];
        walker->SetPosition(a + (b - a) * (leg - static_cast<float>(i)) + Vector3{0, 0.05f, 0});
        if ((b - a).SqrMagnitude() > 0) walker->SetRotation(Quaternion::LookRotation(b - a));
    }
};

// A serpentine over the cells left of the start: up one column, down the next.
std::vector<Vector3> SerpentinePath() {
    std::vector<Vector3> path;
    for (int col = 0; col < 8; ++col) {
        const int x = -1 - col;
        for (int k = 0; k < 10; ++k) {
            const int y = (col % 2 == 0) ? -5 + k : 4 - k;
            path.push_back(game::GallerySpawner::IndexToPosition({x, y}));
        }
    }
    return path;
}

// A splat's texture: a round blot of one of eight sizes, white (tinted per splat).
Color32 SplatTexel(int shape, int x, int y) {
    int dx = x - 16, dy = y - 16;
    return Color32(255, 255, 255, dx * dx + dy * dy < (9 + shape) * (9 + shape) ? 255 : 0);
}

// The same 20,000 splats twice: as sprite renderers, and in the game's splat ring. Each
// form under its own parent, switched per run.
void BuildSplats(Walk& s, Scene scene) {
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (int i = 0; i < 8; ++i) {
        auto tex = Texture2D::Create(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) tex->SetPixel32(x, y, SplatTexel(i, x, y));
        tex->Apply();
        sprites.push_back(Sprite::Create(tex, 64));
    }

    s.spriteSplats = GameObject::Create("Splats (sprites)", scene);
    game::SplatManager::ForgetAll();
    const auto& rooms = s.spawner->ChunkList();
    // A 32-pixel sprite at 64 per unit is half a unit across; so is a ring splat of this scale.
    const float ringScale = 0.5f / game::SplatManager::UNIT_SIZE;
    struct RingSplat {
        Vector3 pos;
        Quaternion rotation;
        int sprite;
        Color tint;
    };
    std::vector<std::vector<RingSplat>> ring(rooms.size());
    for (int i = 0; i < SPLATS; ++i) {
        const size_t r = static_cast<size_t>(i) % rooms.size();
        const Vector3 local{Random::Range(-10.0f, 10.0f), 0.01f, Random::Range(-10.0f, 10.0f)};
        const float turn = static_cast<float>(Random::Range(0, 360));
        const Color tint(Random::value(), Random::value(), Random::value(), 1);
        const size_t shape = static_cast<size_t>(i) % sprites.size();

        GameObject* go = GameObject::Create("Splat", s.spriteSplats->transform());
        go->transform()->SetPosition(rooms[r]->t->position() + local);
        go->transform()->SetRotation(Quaternion::Euler(90, turn, 0));
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = sprites[shape];
        sr->color = tint;
        sr->sortingOrder = 1;

        // The same splat for the ring, in world space (rooms do not turn once risen).
        ring[r].push_back({rooms[r]->t->position() + local, Quaternion::Euler(90, turn, 0),
                           static_cast<int>(shape) % game::SplatSprites::SPLAT_SHAPES, tint});
    }
    // Into the ring room by room, as play paints them (one room's splats, then the next's),
    // so each of its meshes covers a few rooms and the rest are culled.
    for (const auto& room : ring)
        for (const RingSplat& p : room)
            game::SplatManager::CreateSplat(p.pos, p.rotation, p.sprite, p.tint, ringScale, false);
    s.meshSplats = game::SplatManager::Root();
}

Walk& Gallery() {
    static Walk w = [] {
        Walk s;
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

        GameObject* walker = GameObject::Create("Walker", scene);
        s.walker = walker->transform();
        game::PlayerBody::Track(s.walker);
        GameObject* eye = GameObject::Create("Eye", s.walker);
        eye->tag = "MainCamera";
        eye->transform()->SetLocalPosition({0, 1.7f, 0});
        Camera* cam = eye->AddComponent<Camera>();
        cam->fieldOfView = 70;
        cam->clearFlags = CameraClearFlags::SolidColor;

        s.spawner = game::BuildEndlessGallery(scene, *s.walker).spawner;
        s.path = SerpentinePath();
        // Grow the gallery by visiting the path's cells until it has its rooms.
        s.walker->SetPosition(s.path[0] - Vector3{0, 0, game::GallerySpawner::CHUNK_SIZE});
        for (const Vector3& p : s.path) {
            if (s.spawner->ChunkList().size() >= static_cast<size_t>(ROOMS)) break;
            for (int f = 0; f < 8 && s.spawner->ChunkList().size() < static_cast<size_t>(ROOMS); ++f) s.Frame();
            s.walker->SetPosition(p);
        }
        s.spawner->SetEnabled(false);  // the gallery stays at its size while measured
        // Let the last rooms rise, then hang the canvases as the art feed would.
        for (int f = 0; f < 120; ++f) s.Frame();
        // The feed's mix: a blank canvas every third room, a third of the mounts plus two
        // to fix (both with their signs), the rest complete.
        int roomNumber = 0;
        for (const auto& room : s.spawner->ChunkList()) {
            const int n = static_cast<int>(room->paintingSpawnLocations.size());
            const int blanks = roomNumber++ % 3 == 2 ? 1 : 0, toFix = n / 3 + 2;
            int slot = 0;
            for (const auto& mount : room->paintingSpawnLocations) {
                if (s.canvases >= CANVASES) break;
                game::GalleryPaintingCanvas* c = game::PaintingCanvasTemplate::Build(*mount, "Canvas");
                c->transform()->SetLocalRotation(Quaternion::AngleAxis(180, Vector3::Up()));
                c->paintingStatus = slot < blanks           ? game::PaintingStatus::Blank
                                    : slot < blanks + toFix ? game::PaintingStatus::NeedsFixing
                                                            : game::PaintingStatus::Complete;
                c->RefreshForPaintingStatus();
                s.hung.push_back(c);
                ++slot;
                // Images in: the canvas joins the distance culling.
                if (auto* cull = c->cullWhenFarFromPlayer.Get()) cull->SetEnabled(true);
                ++s.canvases;
            }
        }
        BuildSplats(s, scene);
        s.Place();
        for (int f = 0; f < 30; ++f) s.Frame();  // uploads, shader compiles, culling settles
        s.graphics->WaitForGpu();
        return s;
    }();
    return w;
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

void BM_GalleryWalkFrame(benchmark::State& state) {
    Walk& w = Gallery();
    if (!w.graphics) {
        state.SkipWithError("no GL context");
        return;
    }
    const int64_t run = state.range(0);
    const bool batched = run >= 1;
    w.spriteSplats->SetActive(!batched);
    w.meshSplats->SetActive(batched);
    // The breakdown runs come last and only take away (switching a canvas back on would
    // overrule its distance culling).
    for (game::GalleryPaintingCanvas* c : w.hung) {
        if (run == 3) c->gameObject()->SetActive(false);
        if (run == 2 && c->paintMeSign) c->paintMeSign->SetActive(false);
        if (run == 2 && c->fixThisSign) c->fixThisSign->SetActive(false);
    }
    for (int f = 0; f < 10; ++f) w.Frame();  // the switched form uploads and settles
    w.graphics->WaitForGpu();
    if (const char* shots = std::getenv("GALLERY_WALK_SHOTS"))
        w.graphics->SaveScreenshot(std::string(shots) + "/gallery_walk_" + std::to_string(run) + ".png");
    std::vector<double> millis;
    double draws = 0, triangles = 0, passMicros = 0, driverMicros = 0, submitMicros = 0;
    double bufferBytes = 0, textureBytes = 0, uniforms = 0, programBinds = 0, textureBinds = 0;
    for (auto _ : state) {
        w.walked += WALK_SPEED * static_cast<float>(FRAME);
        w.Place();
        const auto start = std::chrono::steady_clock::now();
        w.Frame();
        const auto end = std::chrono::steady_clock::now();
        state.PauseTiming();
        millis.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        draws += w.graphics->lastFrameStats().drawCalls;
        triangles += w.graphics->lastFrameStats().triangles;
        passMicros += w.graphics->lastFrameStats().passMicros;
        driverMicros += w.graphics->lastFrameStats().driverMicros;
        submitMicros += w.graphics->lastFrameStats().submitMicros;
        const RenderStats& frame = w.graphics->lastFrameStats();
        bufferBytes += static_cast<double>(frame.bufferBytes);
        textureBytes += static_cast<double>(frame.textureBytes);
        uniforms += frame.uniformUploads;
        programBinds += frame.programBinds;
        textureBinds += frame.textureBinds;
        w.graphics->WaitForGpu();
        state.ResumeTiming();
    }
    const double frames = std::max<double>(1, static_cast<double>(millis.size()));
    state.counters["median_ms"] = Percentile(millis, 0.5);
    state.counters["p99_ms"] = Percentile(millis, 0.99);
    state.counters["draw_calls"] = draws / frames;
    state.counters["triangles"] = triangles / frames;
    // Of a frame: the camera passes, the GL calls within them, and culling with geometry building.
    state.counters["pass_ms"] = passMicros / frames / 1000.0;
    state.counters["gl_calls_ms"] = driverMicros / frames / 1000.0;
    state.counters["cull_build_ms"] = submitMicros / frames / 1000.0;
    // What the driver was handed per frame (bytes of vertices, indices and texels; uniform
    // loads; program and texture bindings).
    state.counters["buffer_kb"] = bufferBytes / frames / 1024.0;
    state.counters["texture_kb"] = textureBytes / frames / 1024.0;
    state.counters["uniforms"] = uniforms / frames;
    state.counters["program_binds"] = programBinds / frames;
    state.counters["texture_binds"] = textureBinds / frames;
    state.counters["rooms"] = static_cast<double>(w.spawner->ChunkList().size());
    state.counters["canvases"] = w.canvases;
    state.counters["splats"] = SPLATS;
}
BENCHMARK(BM_GalleryWalkFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
