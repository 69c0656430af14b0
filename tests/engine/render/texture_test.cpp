// Texture2D on the CPU side: row order, PNG round trips and their orientation,
// unreadable textures, and bad PNG input. No GL needed.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

using namespace engine;

// PNG stores its top row first while pixel 0 here is bottom left, so encoding and decoding must
// agree on the flip. Two different corners are marked, which would expose a mirrored or
// upside-down result.
TEST(Texture2DTest, PixelsRunFromTheBottomRowAndPngKeepsTheImageUpright) {
    auto t = Texture2D::Create(3, 2);
    t->SetPixel32(0, 0, {255, 0, 0, 255});    // bottom left
    t->SetPixel32(2, 1, {0, 0, 255, 128});    // top right
    EXPECT_EQ(t->GetPixels32()[0], Color32(255, 0, 0, 255));
    // The index is x + width * y, so (2, 1) in a texture 3 wide is element 5, the last of six.
    EXPECT_EQ(t->GetPixels32()[2 + 3 * 1], Color32(0, 0, 255, 128));

    std::vector<uint8_t> png = t->EncodeToPNG();
    ASSERT_FALSE(png.empty());
    auto back = Texture2D::FromPNG(png);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->height(), 2);
    EXPECT_EQ(back->GetPixel32(0, 0), Color32(255, 0, 0, 255));
    // Full blue with half alpha comes back as it went in, so colour is not multiplied by alpha on
    // the way.
    EXPECT_EQ(back->GetPixel32(2, 1), Color32(0, 0, 255, 128));
    // This pixel was never written: a new texture starts as transparent black.
    EXPECT_EQ(back->GetPixel32(1, 1), Color32(0, 0, 0, 0));
}

TEST(Texture2DTest, OutOfRangeReadsClampAndWritesAreIgnored) {
    auto t = Texture2D::Create(2, 2);
    t->SetPixel32(1, 1, {9, 9, 9, 9});
    // If writes clamped as reads do, this one would land on (1, 0); the loop below looks through
    // all the pixels to show it landed nowhere.
    t->SetPixel32(5, -1, {1, 2, 3, 4});
    EXPECT_EQ(t->GetPixel32(7, 7), Color32(9, 9, 9, 9));
    for (Color32 c : t->GetPixels32()) EXPECT_NE(c, Color32(1, 2, 3, 4));
    // Bilinear coordinates run from 0 to 1, so this is the top right corner. Neighbours past the
    // edge must count as the corner pixel, or the black pixels would darken the result.
    EXPECT_EQ(t->GetPixelBilinear(1.0f, 1.0f), Color32(9, 9, 9, 9).ToColor());
}

TEST(Texture2DTest, ApplyWithNoLongerReadableHidesThePixels) {
    LogCapture log;
    auto t = Texture2D::Create(4, 4);
    // Passing true gives up the CPU pixels. Later reads return empty results and log an error, so
    // callers have to check for emptiness.
    t->Apply(true);
    EXPECT_FALSE(t->isReadable());
    EXPECT_TRUE(t->GetPixels32().empty());
    EXPECT_TRUE(t->EncodeToPNG().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not readable"));
}

TEST(Texture2DTest, BadPngLogsAndYieldsNoTexture) {
    LogCapture log;
    // These bytes begin like the PNG signature but stop after seven, one short of its full eight.
    const std::vector<uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_EQ(Texture2D::FromPNG(junk, "junk.png"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PNG did not decode"));

    auto t = Texture2D::Create(2, 2);
    t->Fill({5, 6, 7, 8});
    // A failed load must leave the existing texture as it was, both size and pixels.
    EXPECT_FALSE(t->LoadImage({}));
    EXPECT_EQ(t->width(), 2);  // unchanged
    EXPECT_EQ(t->GetPixel32(1, 1), Color32(5, 6, 7, 8));
}

// A shader with a property of each kind but textures, as block materials have.
const Shader* BlockLikeShader() {
    Shader::Definition d;
    d.name = "Test/BlockLike";
    // Each default is given as four numbers whatever the type; a Float reads the first, so
    // `_Outline_Width` defaults to 0.045.
    d.properties = {{"_Color", ShaderPropertyType::Color, {0.9215686f, 0.9215686f, 0.9215686f, 1}},
                    {"_Outline_Color", ShaderPropertyType::Color, {0, 0, 0, 1}},
                    {"_Outline_Width", ShaderPropertyType::Float, {0.045f, 0, 0, 0}},
                    {"_WorldScale", ShaderPropertyType::Vector, {1, 1, 1, 1}}};
    d.fragmentSource = "void main() { o_Color = _Color; }\n";
    return Shader::Register(std::move(d));
}

TEST(MaterialTest, CopiesAreIndependentAndUnsetPropertiesReadTheShaderDefault) {
    Material base(BlockLikeShader());
    EXPECT_FLOAT_EQ(base.GetFloat("_Outline_Width"), 0.045f);
    base.SetColor("_Color", Color(0.5f, 0.5f, 0.5f, 1));
    // The copy is made after `_Color` was set on the base and is then changed itself, so the
    // checks below catch any storage the two might share. `_WorldScale` was never set on the base
    // and still reads the shader's (1, 1, 1, 1).
    Material copy(base);
    copy.SetVector("_WorldScale", {2, 3, 4, 1});
    copy.SetColor("_Color", Color::Black());
    EXPECT_EQ(base.GetColor("_Color"), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(base.GetVector("_WorldScale"), Vector4(1, 1, 1, 1));
    EXPECT_EQ(copy.GetVector("_WorldScale"), Vector4(2, 3, 4, 1));
    EXPECT_NE(copy.GetInstanceID(), base.GetInstanceID());
    EXPECT_TRUE(base.HasProperty("_Outline_Color"));
    EXPECT_FALSE(base.HasProperty("_Nope"));
    EXPECT_EQ(base.renderQueue(), RenderQueue::Geometry);
}

TEST(MaterialTest, UnknownShaderFallsBackToSprites) {
    LogCapture log;
    Material m("No/Such");
    // A material always ends up with a shader here, so drawing code need not handle a missing one;
    // the warning is the sign of a wrong name.
    EXPECT_EQ(m.shader()->name(), "Sprites/Default");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Shader not found: No/Such"));
}

TEST(SpriteTest, RectPivotAndPixelsPerUnitGiveTheQuad) {
    auto tex = Texture2D::Create(512, 256);
    auto s = Sprite::Create(tex, Rect(0, 0, 512, 256), {0.5f, 0.0f}, 512);
    // At 512 pixels per unit the quad is 1 by 0.5 units. The pivot sits at the middle of the
    // bottom edge, which puts the corners at (-0.5, 0) and (0.5, 0.5).
    EXPECT_EQ(s->localMin(), Vector2(-0.5f, 0.0f));
    EXPECT_EQ(s->localMax(), Vector2(0.5f, 0.5f));
    auto part = Sprite::Create(tex, Rect(256, 128, 128, 64), {0.5f, 0.5f}, 100);
    // Texture coordinates depend on the rectangle and the texture size: 256/512 and 128/256 give
    // 0.5, then 384/512 and 192/256 give 0.75. Pivot and pixels per unit play no part.
    EXPECT_EQ(part->uvMin(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(part->uvMax(), Vector2(0.75f, 0.75f));
}
