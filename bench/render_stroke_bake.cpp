// The stroke bake of the painting mode: a camera renders the canvas (a 512 × 512 texture
// on a sprite) with a stroke of dab quads into a 512 × 512 render texture, which is read
// back into a new texture. Measured through the headless GL context (llvmpipe here).
// BM_StrokeBakeDrawList bakes the same stroke through a DrawList with no scene objects and
// copies the result into a new texture on the GPU; the ReadBack variant reads it to the
// CPU as the camera way does, to tell the two costs apart.
//   ./build/bench/bench_render_stroke_bake
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/mesh.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture_transfer.h"

using namespace engine;

namespace {

void BM_StrokeBake(benchmark::State& state) {
    auto graphics = RenderSystem::CreateSurfaceless(640, 360);
    if (!graphics) {
        state.SkipWithError("no GL context");
        return;
    }
    Engine eng;
    auto canvasTex = Texture2D::Create(512, 512);
    canvasTex->Fill({255, 255, 255, 255});
    canvasTex->Apply();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->transform()->SetLocalScale({2, 2, 1});
    canvas->AddComponent<SpriteRenderer>()->sprite = Sprite::Create(canvasTex, 512);

    // One shared material per colour and tip, as the dab cache makes them.
    auto tip = Texture2D::Create(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int dx = x - 16, dy = y - 16;
            tip->SetPixel32(x, y, Color32(255, 255, 255, dx * dx + dy * dy < 225 ? 255 : 0));
        }
    tip->Apply();
    auto dabMat = Material::Create("Sprites/Default");
    dabMat->SetColor(Color(0.9f, 0.2f, 0.2f, 1));
    dabMat->SetMainTexture(tip);
    const int dabs = static_cast<int>(state.range(0));
    for (int i = 0; i < dabs; ++i) {
        GameObject* dab = GameObject::Create("Dab");
        float t = static_cast<float>(i) / dabs;
        dab->transform()->SetPosition({-0.9f + 1.8f * t, 0.5f * std::sin(t * 6.28f), -0.005f});
        dab->transform()->SetLocalScale({0.05f, 0.05f, 1});
        dab->AddComponent<MeshFilter>()->mesh = Mesh::Quad();
        dab->AddComponent<MeshRenderer>()->SetSharedMaterial(dabMat);
    }
    GameObject* camGo = GameObject::Create("Render Camera");
    camGo->transform()->SetPosition({0, 0, -2});
    Camera* cam = camGo->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 1;
    cam->nearClipPlane = 0.1f;
    cam->farClipPlane = 5;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::White();
    auto rt = RenderTexture::Create(512, 512);
    cam->targetTexture = rt;
    cam->SetEnabled(false);

    cam->Render();  // warm
    rt->ReadToTexture2D();
    for (auto _ : state) {
        cam->Render();
        auto baked = rt->ReadToTexture2D();
        benchmark::DoNotOptimize(baked->GetPixels32().data());
    }
    state.counters["dabs"] = dabs;
}
BENCHMARK(BM_StrokeBake)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// The same canvas and stroke: the canvas is copied in, the dabs blended over it, and the
// target copied into a new texture (range(1) = 0) or read back into one (range(1) = 1).
void BM_StrokeBakeDrawList(benchmark::State& state) {
    auto graphics = RenderSystem::CreateSurfaceless(640, 360);
    if (!graphics) {
        state.SkipWithError("no GL context");
        return;
    }
    auto canvasTex = Texture2D::Create(512, 512);
    canvasTex->Fill({255, 255, 255, 255});
    canvasTex->Apply();
    auto tip = Texture2D::Create(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int dx = x - 16, dy = y - 16;
            tip->SetPixel32(x, y, Color32(255, 255, 255, dx * dx + dy * dy < 225 ? 255 : 0));
        }
    tip->Apply();
    const int dabs = static_cast<int>(state.range(0));
    const bool readBack = state.range(1) != 0;
    // The camera way's stroke in canvas pixels: x from 0.05 to 0.95 of the width, a sine
    // of a quarter of the height, dabs 0.05 / 2 of the canvas wide.
    const Color32 paint = Color32::FromColor(Color(0.9f, 0.2f, 0.2f, 1));
    auto rt = RenderTexture::Create(512, 512, 0);
    DrawList list;
    auto bake = [&] {
        list.Clear();
        list.SetBlend(DrawBlend::Replace);
        list.AddRect(Rect(0, 0, 512, 512), {255, 255, 255, 255}, canvasTex.get());
        list.SetBlend(DrawBlend::Alpha);
        for (int i = 0; i < dabs; ++i) {
            float t = static_cast<float>(i) / dabs;
            list.AddDab({256 + 256 * (-0.9f + 1.8f * t), 256 + 256 * 0.5f * std::sin(t * 6.28f)}, 12.8f, 0, paint,
                        tip.get());
        }
        list.Submit(*rt);
        if (readBack) return rt->ReadToTexture2D();
        auto baked = CopyToNewTexture(*rt);
        graphics->WaitForGpu();  // count the GPU's work, as the blocking read does
        return baked;
    };
    bake();  // warm
    for (auto _ : state) {
        auto baked = bake();
        benchmark::DoNotOptimize(baked.get());
        // A frame frees the GL names of the textures dropped, as the game's frames do.
        state.PauseTiming();
        baked.reset();
        graphics->Render();
        state.ResumeTiming();
    }
    state.counters["dabs"] = dabs;
}
BENCHMARK(BM_StrokeBakeDrawList)
    ->Args({50, 0})
    ->Args({500, 0})
    ->Args({50, 1})
    ->Args({500, 1})
    ->ArgNames({"dabs", "readback"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
