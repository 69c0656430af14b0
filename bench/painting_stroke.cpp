// A stroke baked through the painting mode's DrawingSystem: a 2 x 2 canvas surface, a
// freehand stroke of pooled dabs across it (range(0) frames of pointer movement, spaced
// and gap-filled as a drag places them), then the bake into the 512 x 512 target and the
// read-back into a new readable canvas texture, as the stroke's write does.
//   ./build/bench/bench_painting_stroke
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/gallery/painting_canvas.h"
#include "game/painting/drawing_system.h"
#include "game/painting/paint_textures.h"

namespace {

// Times DrawingSystem's bake of a stroke and keeps the placing of its dabs off the clock. Setup
// builds a canvas with its sprite, a brush template and the drawing system that refers to both, on
// a GL context without a window. BenchCanvas reports a blank painting and ignores status changes,
// so the canvas holds no painting state. Each iteration clears and places the stroke, bakes it
// into a texture, then drops that texture and renders a frame.
class BenchCanvas final : public engine::Clonable<BenchCanvas, game::PaintingCanvas> {
public:
    game::PaintingStatus GetPaintingStatus() const override { return game::PaintingStatus::Blank; }
    void SetPaintingStatus(game::PaintingStatus) override {}
};

void BM_DrawingSystemStrokeBake(benchmark::State& state) {
    auto graphics = engine::RenderSystem::CreateSurfaceless(640, 360);
    if (!graphics) {
        state.SkipWithError("no GL context");
        return;
    }
    engine::PlayerPrefs::UseInMemory();
    // Declared after graphics, so it is destroyed first, while the GL context still exists.
    engine::Engine eng;
    engine::GameObject* canvasGo = engine::GameObject::Create("Canvas");
    canvasGo->transform()->SetLocalScale({2, 2, 1});
    auto* canvas = canvasGo->AddComponent<BenchCanvas>();
    canvas->canvasT = engine::Ref<engine::Transform>(canvasGo->transform());
    canvas->canvasSpriteRenderer = engine::Ref<engine::SpriteRenderer>(canvasGo->AddComponent<engine::SpriteRenderer>());
    engine::Texture2DPtr white = game::DrawingUtil::NewTex();
    white->Fill({255, 255, 255, 255});
    white->Apply();

    engine::GameObject* dabGo = engine::GameObject::Create("Brush Template");
    dabGo->AddComponent<engine::MeshFilter>()->mesh = engine::Mesh::Quad();
    auto* dabRenderer = dabGo->AddComponent<engine::MeshRenderer>();
    dabRenderer->SetSharedMaterial(engine::Material::Create("Sprites/Default"));
    auto* dab = dabGo->AddComponent<game::DrawingBrush>();
    dab->mainRenderer = engine::Ref<engine::Renderer>(dabRenderer);
    dabGo->SetActive(false);

    engine::GameObject* systemGo = engine::GameObject::Create("Drawing System");
    // Inactive until brush and brushTextures are set, so that whatever the component does on
    // activation finds both.
    systemGo->SetActive(false);
    auto* drawing = systemGo->AddComponent<game::DrawingSystem>();
    drawing->brush = engine::Ref<game::DrawingBrush>(dab);
    drawing->brushTextures = game::PaintTextures::DefaultBrushTextures();
    systemGo->SetActive(true);
    drawing->currentCanvas = engine::Ref<game::PaintingCanvas>(canvas);
    drawing->currentTex = white;
    drawing->SetBrushSizeInt(6);
    drawing->SetBrushColor({0.9f, 0.2f, 0.2f, 1});

    const int frames = static_cast<int>(state.range(0));
    auto placeStroke = [&] {
        drawing->ClearBrushes();
        // The last stroke ended near the right edge; without this reset its end could count as the
        // new stroke's previous point.
        drawing->lastDrawPosition = {};
        for (int i = 0; i < frames; ++i) {
            // t stops one step short of 1: with 30 frames the last is 29/30, so x ends at 0.84,
            // not 0.9. More frames give the same curve in smaller steps, 0.015 across for 120
            // against 0.06 for 30.
            const float t = static_cast<float>(i) / static_cast<float>(frames);
            drawing->DrawAt({-0.9f + 1.8f * t, 0.5f * std::sin(t * 6.28f), -0.005f}, engine::Quaternion::Identity(),
                            i == 0, 1.0f / 60);
        }
    };
    placeStroke();
    drawing->BakeMarks();  // warm
    for (auto _ : state) {
        state.PauseTiming();
        placeStroke();
        state.ResumeTiming();
        engine::Texture2DPtr baked = drawing->BakeMarks();
        benchmark::DoNotOptimize(baked.get());
        state.PauseTiming();
        // Must come before Render, which can free the GL names only once nothing holds the
        // texture.
        baked.reset();
        graphics->Render();  // frees the GL names of dropped textures, as frames do
        state.ResumeTiming();
    }
    // Spacing and gap filling decide this count, so it need not equal the number of frames.
    state.counters["dabs"] = static_cast<double>(drawing->brushInstances.size());
    drawing->ClearBrushes();
}
BENCHMARK(BM_DrawingSystemStrokeBake)->Arg(30)->Arg(120)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
