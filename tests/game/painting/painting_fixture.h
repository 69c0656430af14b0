// A headless engine with a DrawingSystem ready to paint: a 2 x 2 canvas surface facing
// +z at the origin (a concrete canvas kind of its own), a dab template, a line object and
// a blank white entry texture pushed as the session's first undo state, as entering
// painting mode leaves it. Strokes are driven through DrawAt with explicit world points,
// so no pointer or physics is needed; the clock is manual.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/gallery/painting_canvas.h"
#include "game/painting/drawing_system.h"
#include "game/painting/drawing_util.h"
#include "game/painting/paint_textures.h"
#include "game/player/input_util.h"

namespace paintingtest {

class TestCanvas final : public engine::Clonable<TestCanvas, game::PaintingCanvas> {
public:
    game::PaintingStatus status = game::PaintingStatus::Blank;
    game::PaintingStatus GetPaintingStatus() const override { return status; }
    void SetPaintingStatus(game::PaintingStatus s) override { status = s; }
};

inline engine::Texture2DPtr SolidCanvas(engine::Color32 c) {
    engine::Texture2DPtr tex = game::DrawingUtil::NewTex();
    tex->Fill(c);
    tex->Apply();
    return tex;
}

class PaintingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::World::Reset();
        engine::PlayerPrefs::UseInMemory();
        eng = std::make_unique<engine::Engine>();
        clock = &engine::Time::UseClock<engine::ManualClock>();
        game::InputUtil::ResetAll();

        engine::GameObject* canvasGo = engine::GameObject::Create("Canvas");
        canvasGo->transform()->SetLocalScale({2, 2, 1});
        canvas = canvasGo->AddComponent<TestCanvas>();
        canvas->canvasT = engine::Ref<engine::Transform>(canvasGo->transform());
        canvas->canvasSpriteRenderer = engine::Ref<engine::SpriteRenderer>(canvasGo->AddComponent<engine::SpriteRenderer>());
        entryTex = SolidCanvas({255, 255, 255, 255});
        canvas->SetCanvasTexture(entryTex);

        engine::GameObject* dabGo = engine::GameObject::Create("Brush Template");
        dabGo->AddComponent<engine::MeshFilter>()->mesh = engine::Mesh::Quad();
        auto* dabRenderer = dabGo->AddComponent<engine::MeshRenderer>();
        dabRenderer->SetSharedMaterial(engine::Material::Create("Sprites/Default"));
        auto* dab = dabGo->AddComponent<game::DrawingBrush>();
        dab->mainRenderer = engine::Ref<engine::Renderer>(dabRenderer);
        dabGo->SetActive(false);

        engine::GameObject* lineGo = engine::GameObject::Create("Line Brush");
        line = lineGo->AddComponent<engine::LineRenderer>();
        lineGo->SetActive(false);

        engine::GameObject* systemGo = engine::GameObject::Create("Drawing System");
        systemGo->SetActive(false);
        drawing = systemGo->AddComponent<game::DrawingSystem>();
        drawing->brush = engine::Ref<game::DrawingBrush>(dab);
        drawing->lineBrush = engine::Ref<engine::LineRenderer>(line);
        drawing->brushTextures = game::PaintTextures::DefaultBrushTextures();
        drawing->fillTextures = game::PaintTextures::DefaultFillPatterns();
        systemGo->SetActive(true);

        drawing->currentCanvas = engine::Ref<game::PaintingCanvas>(canvas);
        drawing->prevTex = entryTex;
        drawing->currentTex = entryTex;
        drawing->GetUndoSystem().AddUndoState(entryTex, false);
        drawing->inDrawingMode = true;
    }
    void TearDown() override {
        eng.reset();
        engine::World::Reset();
        game::InputUtil::ResetAll();
    }
    void Frame(double dt = 1.0 / 60) {
        clock->Advance(dt);
        eng->RunFrame();
    }
    // Runs frames until the write routine of the last stroke has finished.
    void FinishWrites() {
        for (int i = 0; i < 5 && (drawing->IsWriting() || i == 0); ++i) Frame();
    }
    // A world point on the canvas for canvas-local (x, y), where dabs are placed.
    static engine::Vector3 OnCanvas(float x, float y) {
        return {x * 2, y * 2, -game::DrawingUtil::SURFACE_OFFSET};
    }
    // One freehand stroke through `points` (one frame each), written at the end.
    void Stroke(std::initializer_list<engine::Vector3> points) {
        drawing->mainBrushMode = game::MainBrushMode::normal;
        bool first = true;
        for (engine::Vector3 p : points) {
            drawing->DrawAt(p, engine::Quaternion::Identity(), first, 1.0f / 60);
            first = false;
        }
        drawing->HandleBrushUp();
        FinishWrites();
    }

    std::unique_ptr<engine::Engine> eng;
    engine::ManualClock* clock = nullptr;
    TestCanvas* canvas = nullptr;
    engine::LineRenderer* line = nullptr;
    game::DrawingSystem* drawing = nullptr;
    engine::Texture2DPtr entryTex;
};

}  // namespace paintingtest
