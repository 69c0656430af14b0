// DrawingSystem's bucket and shape fill, driven headless: a bucket press makes a new
// canvas texture (the old one goes onto the undo history) unless the pixel already has
// the brush colour; patterns and global fill reach through; a shape-fill outline becomes
// the fill mesh in front of the canvas with the brush colour and the pattern's inversion.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/frame/game_shaders.h"
#include "game/gallery/painting_canvas.h"
#include "game/painting/drawing_system.h"

using engine::Color;
using engine::Color32;
using engine::Vector3;
using game::DrawingSystem;
using game::DrawingUtil;

namespace {

constexpr int N = DrawingUtil::CANVAS_SIZE;
constexpr Color32 WHITE{255, 255, 255, 255};
constexpr Color32 BLACK{0, 0, 0, 255};

size_t Index(int x, int y) { return static_cast<size_t>(x) + static_cast<size_t>(N) * static_cast<size_t>(y); }

// The canvas-local point at the centre of pixel (x, y).
Vector3 At(int x, int y) { return {(x + 0.5f) / N - 0.5f, (y + 0.5f) / N - 0.5f, 0}; }

// The canvas kinds differ only in their status and submit paths, which no fill touches.
class TestCanvas : public engine::Clonable<TestCanvas, game::PaintingCanvas> {
public:
    game::PaintingStatus GetPaintingStatus() const override { return status; }
    void SetPaintingStatus(game::PaintingStatus value) override { status = value; }
    game::PaintingStatus status{};
};

class DrawingSystemFill : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<::engine::Engine>();
        ds = ::engine::GameObject::Create("DrawingSystem")->AddComponent<DrawingSystem>();
        ds->inDrawingMode = true;
        ResetCanvas();
    }
    void ResetCanvas() {
        // White with a black vertical wall at x = 100 splitting the canvas in two.
        currentPixels.assign(static_cast<size_t>(N) * N, WHITE);
        for (int y = 0; y < N; ++y) currentPixels[Index(100, y)] = BLACK;
        ds->currentTex = DrawingUtil::NewTex();
        ds->currentTex->SetPixels32(currentPixels);
        ds->currentTex->Apply();
        ds->brushColor = Color(1, 0, 0, 1);
        ds->globalFill = false;
        ds->invertPattern = false;
        ds->fillTexIndex = 0;
    }
    size_t UndoCount() const { return ds->GetUndoSystem().Stack().UndoStates().size(); }
    Color32 Pixel(int x, int y) const { return ds->currentTex->GetPixels32()[Index(x, y)]; }

    std::unique_ptr<::engine::Engine> engine;
    DrawingSystem* ds = nullptr;
    std::vector<Color32> currentPixels;
};

TEST_F(DrawingSystemFill, BucketFillsTheRegionIntoANewTextureAndRecordsTheOldOne) {
    const engine::Texture2DPtr before = ds->currentTex;
    const size_t undoBefore = UndoCount();
    ds->PaintBucketFill(At(300, 300));
    ASSERT_NE(ds->currentTex, before);
    EXPECT_EQ(UndoCount(), undoBefore + 1);
    EXPECT_EQ(ds->GetUndoSystem().Stack().UndoStates().back(), before);
    EXPECT_EQ(Pixel(300, 300), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(101, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(100, 5), BLACK);
    EXPECT_EQ(Pixel(99, 5), WHITE);
    // The recorded state is untouched.
    EXPECT_EQ(before->GetPixels32()[Index(300, 300)], WHITE);
}

TEST_F(DrawingSystemFill, PressesThatFillNothing) {
    struct Case {
        const char* name;
        Color brush;
        bool newState;  // an undo state and a new texture even so
    };
    const Case cases[] = {
        // Exactly the pixel's colour: nothing happens at all.
        {"brush colour already", Color(1, 1, 1, 1), false},
        // Same colour bytes, other alpha: the fills find nothing, the press still counts.
        {"alpha differs", Color(1, 1, 1, 0.5f), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCanvas();
        ds->brushColor = c.brush;
        const engine::Texture2DPtr before = ds->currentTex;
        const size_t undoBefore = UndoCount();
        ds->PaintBucketFill(At(300, 300));
        EXPECT_EQ(UndoCount(), undoBefore + (c.newState ? 1 : 0));
        EXPECT_EQ(ds->currentTex != before, c.newState);
        EXPECT_TRUE(std::equal(currentPixels.begin(), currentPixels.end(), ds->currentTex->GetPixels32().begin()));
    }
}

TEST_F(DrawingSystemFill, GlobalFillAndPatternReachThrough) {
    // Pattern 1: ink on the left half of the canvas only.
    std::vector<Color32> pattern(static_cast<size_t>(N) * N, Color32{0, 0, 0, 0});
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N / 2; ++x) pattern[Index(x, y)].a = 255;
    ds->fillTexPixels = {{}, pattern};
    ds->fillTexIndex = 1;
    ds->globalFill = true;
    ds->invertPattern = true;
    ds->PaintBucketFill(At(300, 300));
    // Both sides of the wall are the target colour; only the gaps (right half) take the fill.
    EXPECT_EQ(Pixel(50, 50), WHITE);
    EXPECT_EQ(Pixel(200, 50), WHITE);
    EXPECT_EQ(Pixel(300, 50), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(100, 50), BLACK);

    // Pattern 0 is no pattern, whatever the inversion says.
    ResetCanvas();
    ds->fillTexPixels = {{}, pattern};
    ds->fillTexIndex = 0;
    ds->invertPattern = true;
    ds->PaintBucketFill(At(5, 5));
    EXPECT_EQ(Pixel(5, 5), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(300, 5), WHITE);
}

TEST_F(DrawingSystemFill, ShapeFillOutlineBecomesTheFillMeshInFrontOfTheCanvas) {
    game::RegisterGameShaders();
    engine::GameObject* canvasObject = engine::GameObject::Create("Canvas");
    TestCanvas* canvas = canvasObject->AddComponent<TestCanvas>();
    engine::GameObject* surface = engine::GameObject::Create("Surface");
    surface->transform()->SetPositionAndRotation({1, 2, 3}, engine::Quaternion::Euler(0, 90, 0));
    surface->transform()->SetLocalScale({1.5f, 1.5f, 1});
    canvas->canvasT = *surface->transform();
    ds->currentCanvas = *canvas;

    engine::GameObject* fillObject = engine::GameObject::Create("FillMesh");
    engine::MeshFilter* filter = fillObject->AddComponent<engine::MeshFilter>();
    engine::MeshRenderer* renderer = fillObject->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(engine::Material::Create("Custom/ShapeFillMask"));
    ds->fillMeshFilter = *filter;
    ds->fillMeshRenderer = *renderer;

    struct Case {
        const char* name;
        int fillTexIndex;
        bool invert;
        float expectedInvert;
    };
    const Case cases[] = {{"no pattern", 0, true, 0.0f}, {"pattern", 1, false, 0.0f}, {"pattern inverted", 1, true, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ds->fillTexIndex = c.fillTexIndex;
        ds->invertPattern = c.invert;
        ds->brushColor = Color(0.2f, 0.4f, 0.6f, 1);
        ds->pathDots.clear();
        for (int i = 0; i < 64; ++i) {
            const double t = 2 * std::numbers::pi * i / 64;
            ds->pathDots.emplace_back(0.3f * static_cast<float>(std::cos(t)), 0.3f * static_cast<float>(std::sin(t)));
        }
        ds->ConvertPathDotsToMesh();
        EXPECT_TRUE(ds->pathDots.empty());
        ASSERT_TRUE(filter->mesh);
        EXPECT_EQ(filter->mesh->triangles().size(), 3u * 61u);
        const engine::Transform* t = fillObject->transform();
        const Vector3 expected = surface->transform()->position() - surface->transform()->forward() * 0.01f;
        EXPECT_LT((t->position() - expected).Magnitude(), 1e-5f);
        EXPECT_LT((t->forward() - surface->transform()->forward()).Magnitude(), 1e-5f);
        EXPECT_LT((t->lossyScale() - Vector3(1.5f, 1.5f, 1)).Magnitude(), 1e-5f);
        EXPECT_EQ(renderer->sharedMaterial()->GetColor("_Color"), ds->brushColor);
        EXPECT_EQ(renderer->sharedMaterial()->GetFloat("_Invert"), c.expectedInvert);
    }
}

TEST_F(DrawingSystemFill, ShapeFillWithTooFewDotsGivesAnEmptyMesh) {
    engine::MeshFilter* filter = engine::GameObject::Create("FillMesh")->AddComponent<engine::MeshFilter>();
    ds->fillMeshFilter = *filter;
    ds->pathDots = {{0, 0}, {0.01f, 0}};
    ds->ConvertPathDotsToMesh();
    ASSERT_TRUE(filter->mesh);
    EXPECT_TRUE(filter->mesh->triangles().empty());
    EXPECT_TRUE(ds->pathDots.empty());
}

}  // namespace
