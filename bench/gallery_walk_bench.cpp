// A walk through the endless gallery: the real room designs grown by the GallerySpawner
// around a walker, 60 rooms, 700 blank canvases on their mounts (distance-culled as loaded
// paintings are), and 20,000 splat stand-ins (small textured quads on the floors: the
// paint splats do not exist yet), drawn either as 20,000 sprite renderers (/0) or batched
// into one static mesh per room (/1). Two more runs break the cost down: /2 as /1 with the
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
#include "engine/render/shader.h"
#include "engine/render/sprite_renderer.h"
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
    GameObject* meshSplats = nullptr;    // parent of the per-room splat meshes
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

// Splats in the batched form draw with this: an atlas texel times the vertex colour.
constexpr const char* SPLAT_BATCH_FRAGMENT = R"(
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_Local;
in vec3 v_Normal;
void main() {
    vec4 c = texture(_MainTex, v_UV) * v_Color;
    if (c.a < 0.01) discard;
    o_Color = c;
}
)";

// The same 20,000 splats twice: as sprite renderers, and merged per room into one mesh
// over an atlas of the eight blots. Each form under its own parent, switched per run.
void BuildSplats(Walk& s, Scene scene) {
    std::vector<std::shared_ptr<Sprite>> sprites;
    auto atlas = Texture2D::Create(32 * 8, 32);
    for (int i = 0; i < 8; ++i) {
        auto tex = Texture2D::Create(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                tex->SetPixel32(x, y, SplatTexel(i, x, y));
                atlas->SetPixel32(32 * i + x, y, SplatTexel(i, x, y));
            }
        tex->Apply();
        sprites.push_back(Sprite::Create(tex, 64));
    }
    atlas->Apply();
    Shader::Definition d;
    d.name = "Bench/SplatBatch";
    d.properties = {{"_MainTex", ShaderPropertyType::Texture, {1, 1, 1, 1}}};
    d.fragmentSource = SPLAT_BATCH_FRAGMENT;
    d.renderQueue = RenderQueue::Transparent;
    d.blend = BlendMode::Alpha;
    d.depthWrite = false;
    d.cull = CullMode::Off;
    Shader::Register(std::move(d));
    auto material = Material::Create("Bench/SplatBatch");
    material->SetMainTexture(atlas);

    s.spriteSplats = GameObject::Create("Splats (sprites)", scene);
    s.meshSplats = GameObject::Create("Splats (meshes)", scene);
    const auto& rooms = s.spawner->ChunkList();
    struct Batch {
        std::vector<Vector3> pos;
        std::vector<Vector2> uv;
        std::vector<Color32> col;
        std::vector<uint32_t> tri;
    };
    std::vector<Batch> batches(rooms.size());
    const float half = 0.25f;  // a 32-pixel sprite at 64 per unit is half a unit across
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

        // The same quad in the room's batch, in world space (rooms do not turn once risen).
        Batch& b = batches[r];
        const uint32_t base = static_cast<uint32_t>(b.pos.size());
        const Quaternion q = Quaternion::Euler(90, turn, 0);
        const Vector3 centre = rooms[r]->t->position() + local;
        const float u0 = static_cast<float>(shape) / 8.0f, u1 = static_cast<float>(shape + 1) / 8.0f;
        const Vector2 corners[4] = {{-half, -half}, {-half, half}, {half, half}, {half, -half}};
        const Vector2 uvs[4] = {{u0, 0}, {u0, 1}, {u1, 1}, {u1, 0}};
        for (int k = 0; k < 4; ++k) {
            b.pos.push_back(centre + q * Vector3{corners[k].x, corners[k].y, 0});
            b.uv.push_back(uvs[k]);
            b.col.push_back(Color32::FromColor(tint));
        }
        b.tri.insert(b.tri.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
    }
    for (Batch& b : batches) {
        auto mesh = Mesh::Create();
        mesh->SetVertices(std::move(b.pos));
        mesh->SetUVs(std::move(b.uv));
        mesh->SetColors(std::move(b.col));
        mesh->SetTriangles(std::move(b.tri));
        mesh->RecalculateBounds();
        GameObject* go = GameObject::Create("Splat Batch", s.meshSplats->transform());
        go->AddComponent<MeshFilter>()->mesh = mesh;
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    }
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
    state.counters["rooms"] = static_cast<double>(w.spawner->ChunkList().size());
    state.counters["canvases"] = w.canvases;
    state.counters["splats"] = SPLATS;
}
BENCHMARK(BM_GalleryWalkFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
