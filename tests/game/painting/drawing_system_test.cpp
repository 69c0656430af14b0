// The stroke engine without a GPU: where dabs go (spacing, gap filling, smoothing), what
// a written stroke does to the undo history, line snapping, the brush settings' bounds,
// the eye dropper and the flip. Pixels of baked strokes are checked in the render tests.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/painting/drawing_brush.h"
#include "tests/game/painting/painting_fixture.h"

using engine::Quaternion;
using engine::Vector3;
using game::DrawingSystem;
using game::MainBrushMode;
using paintingtest::PaintingFixture;

namespace {

class DrawingSystemTest : public PaintingFixture {
protected:
    std::vector<Vector3> DabPositions() const {
        std::vector<Vector3> out;
        for (const auto& ref : drawing->brushInstances) out.push_back(ref->transform()->position());
        return out;
    }
    // One frame of a freehand stroke, the tip jumping to `p` when `first`.
    void Move(Vector3 p, bool first = false, float dt = 1.0f / 60) {
        drawing->DrawAt(p, Quaternion::Identity(), first, dt);
    }
};

TEST_F(DrawingSystemTest, DabSpacingAndGapFilling) {
    struct Case {
        const char* name;
        bool shapeFill;
        float step;       // world units moved per frame after the first dab
        size_t expected;  // dabs after two moves
    };
    // Freehand: a new dab only once the tip is more than 0.002 from the last dab (so a
    // slow drag still paints, every other frame); gaps past 0.004 get ceil(d / 0.004) - 1
    // in-between dabs. Shape fill doubles both distances.
    const Case cases[] = {
        {"still", false, 0.0f, 1},
        {"slow drag", false, 0.0019f, 2},
        {"just past min", false, 0.0025f, 3},
        {"just below max", false, 0.0039f, 3},
        {"twice max", false, 0.0079f, 1 + 2 * 2},
        {"ten times max", false, 0.0399f, 1 + 2 * 10},
        {"fill slow drag", true, 0.0035f, 2},
        {"fill just past min", true, 0.0045f, 3},
        {"fill twice max", true, 0.0159f, 1 + 2 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawing->ClearBrushes();
        drawing->pathDots.clear();
        drawing->lastDrawPosition = {};
        drawing->lastDrawWasHit = false;
        drawing->inStrokeFillMode = c.shapeFill;
        const Vector3 start = OnCanvas(0.1f, 0.1f);
        Move(start, true);
        Move(start + Vector3{c.step, 0, 0});
        Move(start + Vector3{2 * c.step, 0, 0});
        std::vector<Vector3> dabs = DabPositions();
        EXPECT_EQ(dabs.size(), c.expected);
        for (size_t i = 1; i < dabs.size(); ++i)
            EXPECT_LE((dabs[i] - dabs[i - 1]).Magnitude(), drawing->MaxDotDistance() + 1e-6f);
        if (c.shapeFill) {
            EXPECT_EQ(drawing->pathDots.size(), dabs.size());
            for (const auto& ref : drawing->brushInstances)
                EXPECT_FLOAT_EQ(ref->transform()->localScale().x, DrawingSystem::BRUSH_SIZES[0]);
        }
    }
    drawing->inStrokeFillMode = false;
}

TEST_F(DrawingSystemTest, LeavingTheCanvasAndComingBackJoinsTheParts) {
    Move(OnCanvas(-0.2f, 0), true);
    drawing->lastDrawWasHit = false;  // the pointer left the canvas for a while
    Move(OnCanvas(0.2f, 0));
    std::vector<Vector3> dabs = DabPositions();
    // 0.8 world units at no more than 0.004 apart.
    ASSERT_GE(dabs.size(), 200u);
    for (size_t i = 1; i < dabs.size(); ++i)
        ASSERT_LE((dabs[i] - dabs[i - 1]).Magnitude(), DrawingSystem::MAX_DOT_DISTANCE_STROKE + 1e-6f) << i;
    EXPECT_NEAR(dabs.back().x, OnCanvas(0.2f, 0).x, 1e-5f);
}

TEST_F(DrawingSystemTest, SmoothingLagsAndConverges) {
    const Vector3 from = OnCanvas(0, 0), to = OnCanvas(0.2f, 0);
    struct Case {
        int smoothing;
        float expectedAfterOneFrame;  // share of the jump the tip covers in one 60 Hz frame
    };
    for (Case c : {Case{0, 1.0f}, Case{5, 5.0f / 60}}) {
        SCOPED_TRACE(c.smoothing);
        drawing->SetSmoothingInt(c.smoothing);
        drawing->ClearBrushes();
        drawing->lastDrawPosition = {};
        Move(from, true);
        Move(to);
        EXPECT_NEAR(drawing->brushTip.x, from.x + (to.x - from.x) * c.expectedAfterOneFrame, 1e-4f);
        // Held still, the tip closes in on the pointer and stops placing dabs.
        for (int i = 0; i < 240; ++i) Move(to);
        EXPECT_NEAR(drawing->brushTip.x, to.x, 1e-3f);
        const size_t settled = drawing->brushInstances.size();
        for (int i = 0; i < 10; ++i) Move(to);
        EXPECT_EQ(drawing->brushInstances.size(), settled);
    }
    // A long frame never overshoots: the follow share is clamped to 1.
    drawing->SetSmoothingInt(0);
    Move(from, true);
    Move(to, false, 0.5f);
    EXPECT_FLOAT_EQ(drawing->brushTip.x, to.x);
}

TEST_F(DrawingSystemTest, AWrittenStrokeIsOneUndoStateAndReturnsItsDabs) {
    Stroke({OnCanvas(0, 0), OnCanvas(0.01f, 0), OnCanvas(0.02f, 0)});
    EXPECT_EQ(drawing->StrokeCount(), 2);
    EXPECT_TRUE(drawing->HasUndo());
    EXPECT_TRUE(drawing->brushInstances.empty());
    EXPECT_NE(drawing->currentTex, entryTex);
    EXPECT_EQ(drawing->VisibleCanvasTexture(), drawing->currentTex);
    EXPECT_EQ(drawing->mainBrushMode, MainBrushMode::none);
    EXPECT_EQ(drawing->lastDrawPosition, Vector3{});
    drawing->Undo();
    EXPECT_EQ(drawing->currentTex, entryTex);
    EXPECT_EQ(drawing->VisibleCanvasTexture(), entryTex);
    // A click without movement still leaves a mark: one dab, one state.
    Stroke({OnCanvas(0.3f, 0.3f)});
    EXPECT_EQ(drawing->StrokeCount(), 2);
    EXPECT_FALSE(drawing->HasRedo());
}

TEST_F(DrawingSystemTest, DabsShareOneMaterialPerColourAndTip) {
    drawing->SetBrushColor({0.2f, 0.4f, 0.6f, 1});
    Move(OnCanvas(0, 0), true);
    Move(OnCanvas(0.05f, 0));
    const size_t cached = game::DrawingBrush::CachedMaterialCount();
    Move(OnCanvas(0.1f, 0));
    ASSERT_GE(drawing->brushInstances.size(), 3u);
    auto* first = drawing->brushInstances.front()->mainRenderer.Get();
    for (const auto& ref : drawing->brushInstances)
        EXPECT_EQ(ref->mainRenderer->sharedMaterial(), first->sharedMaterial());
    EXPECT_EQ(game::DrawingBrush::CachedMaterialCount(), cached);
    EXPECT_EQ(first->sharedMaterial()->GetColor("_Color"), drawing->brushColor);
}

TEST_F(DrawingSystemTest, StraightLineSnapsToSteps) {
    // Directions in degrees from the start, and where a 22.5-degree snap takes them.
    struct Case {
        float degrees, snapped;
    };
    const Case cases[] = {{0, 0}, {10, 0}, {12, 22.5f}, {30, 22.5f}, {40, 45}, {80, 90}, {-100, -90}, {170, 180}};
    const Vector3 start = OnCanvas(0, 0);
    for (Case c : cases) {
        SCOPED_TRACE(c.degrees);
        const float r = 0.2f, a = c.degrees * 3.14159265f / 180;
        const Vector3 hit = start + Vector3{r * std::cos(a), r * std::sin(a), 0};
        EXPECT_EQ(drawing->LineEndPoint(start, hit, false), hit);
        const Vector3 end = drawing->LineEndPoint(start, hit, true);
        const Vector3 d = end - start;
        EXPECT_NEAR(std::atan2(d.y, d.x) * 180 / 3.14159265f, c.snapped, 1e-3f);
        // On 2 x 2 canvas surfaces the snapped line keeps its length.
        EXPECT_NEAR(d.Magnitude(), r, 1e-4f);
        EXPECT_NEAR(end.z, start.z, 1e-6f);
    }
}

TEST_F(DrawingSystemTest, ALineIsWrittenWhenTheToolChanges) {
    drawing->StartLineAt(OnCanvas(-0.1f, 0));
    ASSERT_TRUE(drawing->InLineMode());
    EXPECT_TRUE(line->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(line->startWidth, drawing->BrushSize());
    drawing->SetPaintBucketMode(true);
    EXPECT_EQ(drawing->mainBrushMode, MainBrushMode::none);
    FinishWrites();
    EXPECT_EQ(drawing->StrokeCount(), 2);
    EXPECT_FALSE(line->gameObject()->activeSelf());
    // Writing the same tool again does nothing.
    drawing->SetPaintBucketMode(true);
    FinishWrites();
    EXPECT_EQ(drawing->StrokeCount(), 2);
}

TEST_F(DrawingSystemTest, SettingsClampAndIndicesWrap) {
    struct Case {
        int32_t write, brushSize, smoothing;
    };
    for (Case c : {Case{-3, 0, 0}, Case{40, 16, 5}, Case{-1, 0, 0}, Case{9, 9, 5}, Case{3, 3, 3}}) {
        drawing->SetBrushSizeInt(c.write);
        drawing->SetSmoothingInt(c.write);
        EXPECT_EQ(drawing->BrushSizeInt(), c.brushSize) << c.write;
        EXPECT_EQ(drawing->SmoothingInt(), c.smoothing) << c.write;
    }
    drawing->SetBrushSizeInt(16);
    EXPECT_FLOAT_EQ(drawing->BrushSize(), 0.6f);
    EXPECT_FLOAT_EQ(line->endWidth, 0.6f);
    const int32_t brushes = static_cast<int32_t>(drawing->brushTextures.size());
    const int32_t patterns = static_cast<int32_t>(drawing->fillTextures.size());
    ASSERT_GE(brushes, 2);
    ASSERT_GE(patterns, 2);
    drawing->SetBrushTexIndex(-1);
    EXPECT_EQ(drawing->BrushTexIndex(), brushes - 1);
    drawing->SetBrushTexIndex(brushes);
    EXPECT_EQ(drawing->BrushTexIndex(), 0);
    drawing->SetFillTexIndex(-1);
    EXPECT_EQ(drawing->FillTexIndex(), patterns - 1);
    drawing->SetFillTexIndex(patterns);
    EXPECT_EQ(drawing->FillTexIndex(), 0);
    // Pattern pixels were read at creation, entry 0 (no pattern) left empty.
    ASSERT_EQ(drawing->fillTexPixels.size(), drawing->fillTextures.size());
    EXPECT_TRUE(drawing->fillTexPixels[0].empty());
    EXPECT_EQ(drawing->fillTexPixels[1].size(), 512u * 512u);
}

TEST_F(DrawingSystemTest, EyeDropperReadsThePixelUnderTheLocation) {
    engine::Texture2DPtr tex = paintingtest::SolidCanvas({255, 255, 255, 255});
    // One odd pixel at (300, 100); canvas-local ((300 + 0.5) / 512 - 0.5, ...).
    tex->SetPixel32(300, 100, {10, 200, 30, 255});
    tex->Apply();
    drawing->WriteTexToCurrentCanvas(tex);
    drawing->EyeDropper({300.5f / 512 - 0.5f, 100.5f / 512 - 0.5f, 0});
    EXPECT_EQ(engine::Color32::FromColor(drawing->brushColor), engine::Color32(10, 200, 30, 255));
    // The neighbour column is the white canvas.
    drawing->EyeDropper({301.5f / 512 - 0.5f, 100.5f / 512 - 0.5f, 0});
    EXPECT_EQ(engine::Color32::FromColor(drawing->brushColor), engine::Color32(255, 255, 255, 255));
}

TEST_F(DrawingSystemTest, FlippingTwiceRestoresThePaintingAndPushesFlips) {
    engine::Texture2DPtr tex = paintingtest::SolidCanvas({255, 255, 255, 255});
    tex->SetPixel32(0, 7, {255, 0, 0, 255});
    tex->Apply();
    drawing->WriteTexToCurrentCanvas(tex);
    drawing->FlipCanvas();
    EXPECT_EQ(drawing->currentTex->GetPixel32(511, 7), engine::Color32(255, 0, 0, 255));
    EXPECT_EQ(drawing->VisibleCanvasTexture(), drawing->currentTex);
    drawing->FlipCanvas();
    EXPECT_FALSE(game::DrawingUtil::TexturesAreDifferent(*drawing->currentTex, *tex));
    EXPECT_NE(drawing->currentTex, tex);  // a new texture each time, the old kept for undo
    EXPECT_EQ(drawing->StrokeCount(), 3);
    // Without a readable texture there is nothing to flip, and nothing is pushed.
    drawing->currentTex = nullptr;
    drawing->FlipCanvas();
    EXPECT_EQ(drawing->StrokeCount(), 3);
}

TEST_F(DrawingSystemTest, OwnPaintingsCannotBePainted) {
    EXPECT_TRUE(drawing->CanDraw());
    drawing->currentCanvas = engine::Ref<game::PaintingCanvas>();
    EXPECT_FALSE(drawing->CanDraw());
}

}  // namespace
