// The stroke bake of the painting mode: a camera renders the canvas (a 512 × 512 texture
// on a sprite) with a stroke of dab quads into a 512 × 512 render texture, which is read
// back into a new texture. Measured through the headless GL context (llvmpipe here).
//   ./build/bench/bench_render_stroke_bake
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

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

}  // namespace

BENCHMARK_MAIN();
