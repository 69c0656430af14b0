// Draws the museum's heaviest sprite load: 20,000 paint splats (a few splat textures,
// sorting order 1) and 700 canvases (each its own texture) in one camera's view, through
// the headless GL context. Reports draw calls and triangles per frame; the time is the
// CPU cost of a frame's submission (culling, sorting, batching and issuing GL calls).
// "Frame+GPU" waits for the GPU (llvmpipe here) to finish as well.
//   ./build/bench/bench_render_sprites
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"

using namespace engine;

namespace {

struct Scene {
    std::unique_ptr<RenderSystem> graphics;
    std::unique_ptr<Engine> engine;
};

Scene& Museum() {
    static Scene scene = [] {
        Scene s;
        s.graphics = RenderSystem::CreateSurfaceless(1280, 720);
        if (!s.graphics) return s;
        s.graphics->SetMultisampling(0);
        s.engine = std::make_unique<Engine>();
        Random::InitState(42);

        // 700 canvases of their own texture, hung on walls of a 7 × 10 grid of rooms.
        // (64 × 64 pixels here instead of 512 × 512: draws cost the same, memory does not.)
        for (int i = 0; i < 700; ++i) {
            auto tex = Texture2D::Create(64, 64);
            tex->Fill(Color32(uint8_t(Random::Range(0, 256)), uint8_t(Random::Range(0, 256)), 200, 255));
            tex->Apply();
            GameObject* go = GameObject::Create("Canvas");
            int room = i / 10, slot = i % 10;
            go->transform()->SetPosition({(room % 10) * 8.0f - 40 + slot * 0.8f - 4, 1.5f, (room / 10) * 8.0f - 28});
            auto* sr = go->AddComponent<SpriteRenderer>();
            sr->sprite = Sprite::Create(tex, 64);
        }
        // 20,000 splats from eight splat textures, flat on the floor.
        std::vector<std::shared_ptr<Sprite>> splats;
        for (int i = 0; i < 8; ++i) {
            auto tex = Texture2D::Create(32, 32);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    int dx = x - 16, dy = y - 16;
                    tex->SetPixel32(x, y, Color32(255, 255, 255, dx * dx + dy * dy < (9 + i) * (9 + i) ? 255 : 0));
                }
            tex->Apply();
            splats.push_back(Sprite::Create(tex, 64));
        }
        for (int i = 0; i < 20000; ++i) {
            GameObject* go = GameObject::Create("Splat");
            go->transform()->SetPosition({Random::Range(-44.0f, 44.0f), 0.01f, Random::Range(-32.0f, 32.0f)});
            go->transform()->SetRotation(Quaternion::Euler(270, float(Random::Range(0, 360)), 0));
            auto* sr = go->AddComponent<SpriteRenderer>();
            sr->sprite = splats[static_cast<size_t>(i) % splats.size()];
            sr->color = Color(Random::value(), Random::value(), Random::value(), 1);
            sr->sortingOrder = 1;
        }
        GameObject* camGo = GameObject::Create("Camera");
        camGo->tag = "MainCamera";
        camGo->transform()->SetPosition({0, 40, -60});
        camGo->transform()->LookAt({0, 0, 0});
        Camera* cam = camGo->AddComponent<Camera>();
        cam->farClipPlane = 500;
        cam->clearFlags = CameraClearFlags::SolidColor;
        return s;
    }();
    return scene;
}

// Per-frame figures summed over the run, so the counters are means rather than one
// frame's sample (a single frame is noisy on a busy machine).
struct Totals {
    double engineMicros = 0, driverMicros = 0, submitMicros = 0;
    int frames = 0;
    void Add(const RenderStats& s) {
        engineMicros += s.passMicros - s.driverMicros;
        driverMicros += s.driverMicros;
        submitMicros += s.submitMicros;
        ++frames;
    }
};

void Report(benchmark::State& state, RenderSystem& g, const Totals& t) {
    state.counters["draw_calls"] = g.lastFrameStats().drawCalls;
    state.counters["triangles"] = g.lastFrameStats().triangles;
    state.counters["sprites"] = 20700;
    const double frames = t.frames > 0 ? t.frames : 1;
    // The engine's own share of a camera pass (culling, sorting, batching), without the
    // time spent inside GL calls, which on llvmpipe includes software vertex work.
    state.counters["engine_ms"] = t.engineMicros / frames / 1000.0;
    state.counters["gl_calls_ms"] = t.driverMicros / frames / 1000.0;
    state.counters["cull_build_ms"] = t.submitMicros / frames / 1000.0;
}

void BM_SpriteFrameSubmission(benchmark::State& state) {
    Scene& s = Museum();
    if (!s.graphics) {
        state.SkipWithError("no GL context");
        return;
    }
    s.graphics->Render();  // warm: uploads and shader compiles
    s.graphics->WaitForGpu();
    Totals totals;
    for (auto _ : state) {
        s.graphics->Render();
        state.PauseTiming();
        totals.Add(s.graphics->lastFrameStats());
        s.graphics->WaitForGpu();
        state.ResumeTiming();
    }
    Report(state, *s.graphics, totals);
}
BENCHMARK(BM_SpriteFrameSubmission)->Unit(benchmark::kMillisecond);

void BM_SpriteFramePlusGpu(benchmark::State& state) {
    Scene& s = Museum();
    if (!s.graphics) {
        state.SkipWithError("no GL context");
        return;
    }
    Totals totals;
    for (auto _ : state) {
        s.graphics->Render();
        s.graphics->WaitForGpu();
        totals.Add(s.graphics->lastFrameStats());
    }
    Report(state, *s.graphics, totals);
}
BENCHMARK(BM_SpriteFramePlusGpu)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
