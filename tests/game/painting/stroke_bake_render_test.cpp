// Baked strokes on the GPU (headless GL): the pixels of the new canvas texture under and
// beside a stroke, a straight line, and the entry texture left untouched for undo.
#include <gtest/gtest.h>

#include "tests/game/painting/painting_fixture.h"
#include "tests/support/render_fixture.h"

using engine::Color32;
using paintingtest::PaintingFixture;

namespace {

class StrokeBakeRender : public PaintingFixture {
protected:
    void SetUp() override {
        ASSERT_NE(rendertest::SharedGraphics(), nullptr);
        PaintingFixture::SetUp();
    }
    static bool Near(Color32 a, Color32 b, int tolerance = 6) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
               std::abs(a.a - b.a) <= tolerance;
    }
};

TEST_F(StrokeBakeRender, AStrokeIsBakedWhereItWasPaintedAndNowhereElse) {
    const Color32 white{255, 255, 255, 255}, red{230, 20, 20, 255};
    drawing->SetBrushColor(red.ToColor());
    drawing->SetBrushSizeInt(6);  // 0.1 world units: 25.6 pixels across on a 2-unit canvas
    drawing->SetBrushTexIndex(0);  // the hard round tip
    Stroke({OnCanvas(-0.25f, 0), OnCanvas(0.25f, 0)});
    ASSERT_NE(drawing->currentTex, entryTex);
    const engine::Texture2D& baked = *drawing->currentTex;
    ASSERT_TRUE(baked.isReadable());
    ASSERT_EQ(baked.width(), 512);
    struct Probe {
        int x, y;
        bool painted;
    };
    // The stroke runs along y = 256 from x = 128 to 384 with a radius of 12.8 pixels.
    const Probe probes[] = {{256, 256, true}, {130, 256, true}, {380, 256, true}, {256, 262, true},
                            {256, 250, true}, {256, 275, false}, {256, 237, false}, {100, 256, false},
                            {400, 256, false}, {10, 10, false}, {501, 500, false}};
    for (Probe p : probes) {
        const Color32 c = baked.GetPixel32(p.x, p.y);
        EXPECT_TRUE(Near(c, p.painted ? red : white))
            << p.x << "," << p.y << " is " << int(c.r) << " " << int(c.g) << " " << int(c.b) << " " << int(c.a);
    }
    // The texture the stroke was painted over is kept as it was, for undo.
    EXPECT_EQ(entryTex->GetPixel32(256, 256), white);
    EXPECT_EQ(drawing->GetUndoSystem().Stack().UndoStates().back(), entryTex);
}

TEST_F(StrokeBakeRender, AStraightLineIsBakedAtTheBrushWidth) {
    const Color32 blue{20, 40, 220, 255};
    drawing->SetBrushColor(blue.ToColor());
    drawing->SetBrushSizeInt(4);  // 0.04 world units: 10.24 pixels wide
    drawing->StartLineAt(OnCanvas(0, -0.3f));
    line->SetPosition(1, OnCanvas(0, 0.3f));
    drawing->FinishLineMode();
    FinishWrites();
    const engine::Texture2D& baked = *drawing->currentTex;
    EXPECT_TRUE(Near(baked.GetPixel32(256, 256), blue));
    EXPECT_TRUE(Near(baked.GetPixel32(253, 120), blue));
    EXPECT_TRUE(Near(baked.GetPixel32(256, 256 + 150), blue));
    EXPECT_TRUE(Near(baked.GetPixel32(265, 256), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(baked.GetPixel32(256, 256 + 160), {255, 255, 255, 255}));
}

}  // namespace
