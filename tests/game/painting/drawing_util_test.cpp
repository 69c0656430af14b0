// Canvas texture helpers: flipping, comparing, reading a pixel under a canvas location,
// the paintable area's bounds, and the dab material cache.
#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "game/painting/drawing_brush.h"
#include "game/painting/drawing_util.h"
#include "game/painting/paint_textures.h"

using engine::Color32;
using game::DrawingUtil;

namespace {

// Makes each pixel tell where it is: red holds x, green y and blue their product. The bytes wrap
// at 256, so in a texture 512 wide, columns 256 apart look alike; column 300 is stored as 44.
engine::Texture2DPtr Numbered(int w, int h) {
    engine::Texture2DPtr tex = DrawingUtil::NewTex(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            tex->SetPixel32(x, y, Color32(static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x * y), 255));
    return tex;
}

TEST(DrawingUtil, FlipMirrorsRowsAndTwiceIsIdentity) {
    // Covers an even width, an odd one whose middle column stays in place, and a single column
    // that is its own mirror image.
    for (int w : {512, 7, 1}) {
        SCOPED_TRACE(w);
        engine::Texture2DPtr tex = Numbered(w, 3);
        engine::Texture2DPtr once = DrawingUtil::FlipTexture(tex.get());
        ASSERT_NE(once, nullptr);
        // With a width of 7, column 0 must show the old column 6 and column 3 must show itself,
        // while the row stays the same.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(once->GetPixel32(x, y), tex->GetPixel32(w - 1 - x, y));
        engine::Texture2DPtr twice = DrawingUtil::FlipTexture(once.get());
        EXPECT_FALSE(DrawingUtil::TexturesAreDifferent(*twice, *tex));
        EXPECT_EQ(tex->GetPixel32(0, 0), Color32(0, 0, 0, 255));  // the input is unchanged
    }
    EXPECT_EQ(DrawingUtil::FlipTexture(nullptr), nullptr);
}

TEST(DrawingUtil, TexturesDifferOnlyInColourBytes) {
    engine::Texture2DPtr a = Numbered(8, 8), b = Numbered(8, 8);
    EXPECT_FALSE(DrawingUtil::TexturesAreDifferent(*a, *b));
    // Numbered already stored 3, 4 and 3 * 4 = 12 here, so only the alpha changes, from 255 to 0.
    b->SetPixel32(3, 4, Color32(3, 4, 12, 0));  // alpha only
    EXPECT_FALSE(DrawingUtil::TexturesAreDifferent(*a, *b));
    // The blue byte was 7 * 7 = 49. A difference of one in the last pixel must be enough.
    b->SetPixel32(7, 7, Color32(7, 7, 48, 255));  // blue byte
    EXPECT_TRUE(DrawingUtil::TexturesAreDifferent(*a, *b));
    // Textures of unequal size count as different, even though the rows they share hold the same
    // values.
    EXPECT_TRUE(DrawingUtil::TexturesAreDifferent(*a, *Numbered(8, 9)));
}

TEST(DrawingUtil, CanvasLocationsMapToPixels) {
    engine::Texture2DPtr tex = DrawingUtil::NewTex();
    // Colours one diagonal, from the top left to the bottom right, so that reading a neighbouring
    // pixel there gives another colour in most cases.
    for (int i = 0; i < 512; ++i) tex->SetPixel32(i, 511 - i, Color32(static_cast<uint8_t>(i / 2), 0, 0, 255));
    struct Case {
        float x, y;
        int px, py;
    };
    // A location from -0.5 to 0.5 maps to floor((v + 0.5) * 512). So 0 gives 256, -0.001 gives
    // 255.488 and thus 255, and 0.4999 gives 511.9 and thus 511.
    const Case cases[] = {{-0.4999f, 0.4999f, 0, 511}, {0, 0, 256, 256}, {-0.001f, -0.001f, 255, 255},
                          {0.4999f, -0.4999f, 511, 0}, {100.5f / 512 - 0.5f, 411.5f / 512 - 0.5f, 100, 411}};
    for (Case c : cases) {
        DrawingUtil::XY at;
        const Color32 got = DrawingUtil::GetColorAtCanvasLocation({c.x, c.y, 0}, tex->GetPixels32(), at);
        EXPECT_EQ(at, (DrawingUtil::XY{c.px, c.py})) << c.x << "," << c.y;
        EXPECT_EQ(got, tex->GetPixel32(c.px, c.py));
    }
}

TEST(DrawingUtil, PaintableAreaIsTheOpenSquare) {
    struct Case {
        float x, y;
        bool inside;
    };
    // Exactly 0.5 or -0.5 on either axis is already outside, and one axis out of range is enough.
    for (Case c : {Case{0, 0, true}, Case{0.4999f, -0.4999f, true}, Case{0.5f, 0, false}, Case{-0.5f, 0, false},
                   Case{0, 0.5f, false}, Case{0, -0.5f, false}, Case{0.7f, 0.1f, false}})
        EXPECT_EQ(DrawingUtil::InPaintableArea({c.x, c.y, 0}), c.inside) << c.x << "," << c.y;
}

TEST(DrawingBrush, TheSameColourAndTipGiveTheSameMaterial) {
    auto base = engine::Material::Create("Sprites/Default");
    auto tip = game::PaintTextures::RoundTip(16, 1);
    auto a = game::DrawingBrush::GetMatForColorAndTex({1, 0, 0, 1}, tip, *base);
    auto b = game::DrawingBrush::GetMatForColorAndTex({1, 0, 0, 1}, tip, *base);
    EXPECT_EQ(a, b);
    // Alpha is part of what tells materials apart, unlike in the colour comparisons of
    // DrawingUtil.
    EXPECT_NE(a, game::DrawingBrush::GetMatForColorAndTex({1, 0, 0, 0.5f}, tip, *base));
    // A second tip made with the same arguments is another texture object, and it must get its own
    // material.
    EXPECT_NE(a, game::DrawingBrush::GetMatForColorAndTex({1, 0, 0, 1}, game::PaintTextures::RoundTip(16, 1), *base));
    EXPECT_EQ(a->mainTexture(), tip);
    // Compares the base with a newly created material to show that tinting the dab material left
    // the base's own colour unchanged.
    EXPECT_EQ(base->GetColor("_Color"), engine::Material::Create("Sprites/Default")->GetColor("_Color"));
}

TEST(PaintTextures, PatternsHaveInkAndGapsAndTipsAreRound) {
    for (const engine::Texture2DPtr& p : game::PaintTextures::DefaultFillPatterns()) {
        // The list may hold null entries, which have no pixels to check.
        if (!p) continue;
        SCOPED_TRACE(p->name);
        ASSERT_EQ(p->width(), 512);
        size_t ink = 0;
        for (Color32 c : p->GetPixels32()) ink += c.a != 0;
        // The ink must cover more than 26214 and fewer than 235929 of the 262144 pixels, so a
        // pattern that is almost solid or almost empty fails.
        EXPECT_GT(ink, 512u * 512u / 10);
        EXPECT_LT(ink, 512u * 512u * 9 / 10);
    }
    auto tip = game::PaintTextures::RoundTip(64, 1);
    EXPECT_EQ(tip->GetPixel32(32, 32).a, 255);
    EXPECT_EQ(tip->GetPixel32(0, 0).a, 0);
    // Columns 0 and 63 are the two ends of the row, so equal alpha there means the tip is not
    // shifted to one side.
    EXPECT_EQ(tip->GetPixel32(63, 32).a, tip->GetPixel32(0, 32).a);
}

}  // namespace
