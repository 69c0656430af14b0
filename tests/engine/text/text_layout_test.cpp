// Shaping and layout of English and Japanese text, markup, and the fallbacks.
#include <gtest/gtest.h>

#include "engine/text/glyph_atlas.h"
#include "engine/text/rich_text.h"
#include "engine/text/text_layout.h"
#include "engine/text/utf8.h"

using namespace engine;

namespace {

// A width of 0 means no wrapping, which the single-line tests rely on. The height is 200 unless a
// test replaces the rectangle.
TextLayoutSettings Settings(float width = 0, float size = 36) {
    TextLayoutSettings s;
    s.fontSize = size;
    s.rectSize = {width, 200};
    return s;
}

// Counts characters that have a quad; spaces and sprites that were not found are laid out but not
// counted.
int VisibleCount(const TextInfo& info) {
    int n = 0;
    for (const auto& c : info.characterInfo) n += c.isVisible;
    return n;
}

}  // namespace

TEST(RichText, TagsSetStylesAndAreRemoved) {
    RichText rt = RichText::Parse("a<color=red>b<size=50%>c</size></color><u>d</u><color=#00FF0080>e</color>", 40);
    ASSERT_EQ(rt.PlainText(), U"abcde");
    // An element holds an index into the list of styles, not a style of its own, so each lookup
    // takes two steps.
    auto style = [&](int i) { return rt.styles[static_cast<size_t>(rt.elements[static_cast<size_t>(i)].styleIndex)]; };
    EXPECT_FALSE(style(0).color.has_value());
    EXPECT_EQ(*style(1).color, Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(style(1).size, 40);
    // 50% of the base size 40 is 20. The size tag sits inside the colour tag, so `c` keeps the red
    // as well.
    EXPECT_FLOAT_EQ(style(2).size, 20);
    EXPECT_EQ(*style(2).color, Color(1, 0, 0, 1));
    EXPECT_TRUE(style(3).underline);
    EXPECT_FALSE(style(3).color.has_value());
    // The last two hex digits are alpha: 80 in hex is 128, out of 255.
    EXPECT_NEAR(style(4).color->a, 128 / 255.0f, 1e-6);
    EXPECT_FALSE(style(4).underline);
}

TEST(RichText, SizeForms) {
    struct Case { const char* text; float size; };
    // With a base size of 40, 130% gives 52, +4 gives 44 and -10 gives 30, while 20 and 20px are
    // absolute. None of the tags is closed, so a size also holds up to the end of the text.
    for (Case c : {Case{"<size=130%>x", 52}, Case{"<size=20>x", 20}, Case{"<size=20px>x", 20},
                   Case{"<size=+4>x", 44}, Case{"<size=-10>x", 30}, Case{"<size=\"50%\">x", 20}}) {
        RichText rt = RichText::Parse(c.text, 40);
        ASSERT_EQ(rt.PlainText(), U"x") << c.text;
        EXPECT_FLOAT_EQ(rt.styles[static_cast<size_t>(rt.elements[0].styleIndex)].size, c.size) << c.text;
    }
}

// A tag that does not parse is kept as ordinary text, so the expected output is the input itself,
// with one exception handled in the loop.
TEST(RichText, MalformedTagsStayLiteral) {
    const char* cases[] = {"<color=>x", "<color=notacolour>x", "<color=#12345>x", "<size=abc>x", "<size=0%>x",
                           "<u x>x", "<bogus>x", "</color>x", "<sprite>x", "<sprite index=a>x", "<color=red x",
                           "a < b", "<<u>>x"};
    for (const char* text : cases) {
        RichText rt = RichText::Parse(text, 40);
        std::string plain = Utf8::Encode(rt.PlainText());
        std::string expected = text;
        // The first `<` cannot start a tag because another follows it; `<u>` is then removed and
        // the spare `>` stays.
        if (expected == "<<u>>x") expected = "<>x";  // the inner tag is a real underline
        EXPECT_EQ(plain, expected) << text;
    }
    // The third argument turns markup off, so even well-formed tags come through as text.
    RichText off = RichText::Parse("<u>x</u>", 40, false);
    EXPECT_EQ(Utf8::Encode(off.PlainText()), "<u>x</u>");
}

TEST(RichText, SpritesAreOneCharacter) {
    RichText rt = RichText::Parse("a<sprite=key>b<sprite name=\"pen\">c<sprite index=3>", 40);
    // Three letters and three sprites alternate, which puts the sprites at elements 1, 3 and 5.
    ASSERT_EQ(rt.elements.size(), 6u);
    EXPECT_TRUE(rt.elements[1].isSprite);
    EXPECT_EQ(rt.elements[1].spriteName, "key");
    EXPECT_EQ(rt.elements[3].spriteName, "pen");
    EXPECT_EQ(rt.elements[5].spriteIndex, 3);
}

TEST(TextLayout, EnglishShapesWithKerningAndAdvances) {
    TextInfo info = TextLayout::Layout("Hello, World", Settings());
    ASSERT_EQ(info.characterCount(), 12);
    EXPECT_EQ(info.lineCount(), 1);
    EXPECT_EQ(info.missingGlyphCount, 0);
    EXPECT_EQ(VisibleCount(info), 11);  // the space has no quad
    EXPECT_FALSE(info.characterInfo[6].isVisible);
    // Origins must strictly increase, so kerning may tighten letters but never stack or reverse
    // them.
    for (int i = 1; i < info.characterCount(); ++i)
        EXPECT_GT(info.characterInfo[static_cast<size_t>(i)].origin.x, info.characterInfo[static_cast<size_t>(i - 1)].origin.x);
    // DejaVu Sans at 36 units: roughly 0.6 em per letter.
    EXPECT_GT(info.preferredWidth, 36 * 12 * 0.45f);
    // For 12 characters at size 36 the two bounds are about 194 and 324 units, loose enough to
    // allow for narrow letters and the space.
    EXPECT_LT(info.preferredWidth, 36 * 12 * 0.75f);
    EXPECT_GT(info.preferredHeight, 36);
    EXPECT_LT(info.preferredHeight, 36 * 1.5f);
    // "AV" kerns tighter than "AA" in DejaVu Sans.
    float av = TextLayout::Layout("AV", Settings()).preferredWidth;
    float aa = TextLayout::Layout("AA", Settings()).preferredWidth;
    EXPECT_LT(av, aa);
}

TEST(TextLayout, AccentedAndJapaneseUseFallbackFaces) {
    TextInfo accented = TextLayout::Layout("Português Español ñ", Settings());
    // Zero missing glyphs is the proof that some face supplied each character, whichever one it
    // was.
    EXPECT_EQ(accented.missingGlyphCount, 0);
    TextInfo jp = TextLayout::Layout("日本語のテキスト", Settings());
    EXPECT_EQ(jp.missingGlyphCount, 0);
    ASSERT_EQ(jp.characterCount(), 8);
    EXPECT_EQ(VisibleCount(jp), 8);
    // Full-width characters advance by about one em.
    EXPECT_NEAR(jp.preferredWidth, 8 * 36, 8 * 36 * 0.05f);
}

TEST(TextLayout, WrapsAtSpacesAndBetweenJapaneseCharacters) {
    // The box is 200 units wide, less than the text needs on one line, so wrapping has to happen.
    TextInfo en = TextLayout::Layout("one two three four five six", Settings(200));
    EXPECT_GT(en.lineCount(), 1);
    for (const auto& line : en.lineInfo) {
        // The extra hundredth allows for rounding when advances are summed.
        EXPECT_LE(line.width, 200.01f);
        // Every line starts at a word.
        EXPECT_NE(en.characterInfo[static_cast<size_t>(line.firstCharacterIndex)].character, U' ');
    }
    EXPECT_GT(en.preferredWidth, 200);  // unwrapped width

    // The box holds five full-width characters of 36 units with one unit to spare. The text has 20
    // characters, so it needs at least four lines, and more if a full stop must not begin one.
    TextInfo jp = TextLayout::Layout("これは日本語の長い文です。折り返します。", Settings(36 * 5 + 1));
    EXPECT_GE(jp.lineCount(), 4);
    for (const auto& line : jp.lineInfo) {
        EXPECT_LE(line.width, 36 * 5 + 1.01f);
        // No line starts with a full stop.
        EXPECT_NE(jp.characterInfo[static_cast<size_t>(line.firstCharacterIndex)].character, U'。');
    }
    // A single word longer than the box breaks inside the word rather than overflowing.
    TextInfo longWord = TextLayout::Layout("Supercalifragilistic", Settings(100));
    EXPECT_GT(longWord.lineCount(), 1);
}

TEST(TextLayout, LineBreaksAndAlignment) {
    TextLayoutSettings s = Settings(400);
    s.rectSize = {400, 300};
    s.alignment = TextAlignment::MiddleCenter;
    TextInfo info = TextLayout::Layout("ab\ncd\n", s);
    // The final newline opens a third, empty line, which also counts in the vertical centring
    // below.
    ASSERT_EQ(info.lineCount(), 3);
    const auto& l0 = info.lineInfo[0];
    float left = info.characterInfo[0].origin.x;
    // Half the line's width added to its left edge gives its middle, which must be at 400 / 2 =
    // 200.
    EXPECT_NEAR(left + l0.width * 0.5f, 200, 1.0f);
    // Vertically centred: the block's middle at the box's middle.
    float topY = info.lineInfo.front().baseline + info.lineInfo.front().ascender;
    float bottomY = info.lineInfo.back().baseline + info.lineInfo.back().descender;
    // Half of the 300-unit height. Positions grow upward from the bottom of the box, so the first
    // line has the highest baseline.
    EXPECT_NEAR((topY + bottomY) * 0.5f, 150, 1.0f);

    s.alignment = TextAlignment::UpperRight;
    TextInfo right = TextLayout::Layout("ab", s);
    // `xAdvance` is the pen position after the character, not a width, so for the last letter of a
    // right-aligned line it equals the box's right edge.
    EXPECT_NEAR(right.characterInfo[1].xAdvance, 400, 0.01f);
    EXPECT_NEAR(right.lineInfo[0].baseline + right.lineInfo[0].ascender, 300, 0.01f);
}

TEST(TextLayout, SizeAndColourTagsReachTheQuads) {
    TextLayoutSettings s = Settings();
    s.color = Color(0, 0, 0, 1);
    TextInfo info = TextLayout::Layout("a<color=#FF0000>b</color><size=200%>c</size><u>d</u>", s);
    ASSERT_EQ(info.characterCount(), 4);
    // A character names its mesh and the first vertex of its quad there; that vertex's colour
    // stands for the whole glyph.
    auto vertexColor = [&](int i) {
        const auto& ci = info.characterInfo[static_cast<size_t>(i)];
        return info.meshInfo[static_cast<size_t>(ci.meshIndex)].colors32[static_cast<size_t>(ci.vertexIndex)];
    };
    EXPECT_EQ(vertexColor(0), Color32(0, 0, 0, 255));
    EXPECT_EQ(vertexColor(1), Color32(255, 0, 0, 255));
    const auto& a = info.characterInfo[0];
    const auto& c = info.characterInfo[2];
    EXPECT_FLOAT_EQ(c.pointSize, 72);
    // The size is doubled from 36 to 72, but `a` and `c` are different shapes with different
    // heights, so the test asks for 1.6 times and not exactly 2.
    EXPECT_GT(c.topRight.y - c.bottomLeft.y, 1.6f * (a.topRight.y - a.bottomLeft.y));
    // The underline adds one quad beyond the four glyphs.
    size_t quads = 0;
    // Each quad has four vertices, and quads may be spread over several meshes, so the count is
    // summed over all of them.
    for (const auto& m : info.meshInfo) quads += m.vertices.size() / 4;
    EXPECT_EQ(quads, 5u);
}

TEST(TextLayout, MissingGlyphShowsAReplacementBox) {
    auto font = Font::Create("Latin only", {"DejaVu Sans"});
    // With the system fallback on, another installed face could supply the Japanese character and
    // it would not count as missing.
    font->useSystemFallback = false;
    TextLayoutSettings s = Settings();
    s.font = font;
    // The `\U` escape takes exactly eight hex digits, so the final B is a character of its own.
    // The middle two of the four characters are the missing ones.
    TextInfo info = TextLayout::Layout("A語\U000F0000B", s);
    ASSERT_EQ(info.characterCount(), 4);
    EXPECT_EQ(info.missingGlyphCount, 2);
    EXPECT_TRUE(info.characterInfo[1].isVisible);
    // The replacement box takes up width, so the text after it does not land on top of it.
    EXPECT_GT(info.characterInfo[1].xAdvance, info.characterInfo[1].origin.x);
    // Private-use characters have no glyph anywhere, even with the system fallback.
    TextInfo sys = TextLayout::Layout("A\U000F0000", Settings());
    EXPECT_EQ(sys.missingGlyphCount, 1);
    EXPECT_TRUE(sys.characterInfo[1].isVisible);
    // A font naming nothing installed still lays out.
    TextLayoutSettings bad = Settings();
    bad.font = Font::Create("Nothing", {"No Such Family 12345", "/no/such/file.ttf"});
    TextInfo fallback = TextLayout::Layout("Hi", bad);
    EXPECT_EQ(fallback.characterCount(), 2);
    EXPECT_EQ(fallback.missingGlyphCount, 0);
}

TEST(TextLayout, InlineSpritesTakeOneCharacterAndAQuad) {
    TextLayoutSettings s = Settings();
    // Returning false means the sprite is unknown. Its element still counts as a character, which
    // keeps indices in step with the parsed text, but it gets no quad and no entry in `sprites`.
    s.spriteLookup = [](const TextSpriteRef& ref, TextSpriteMetrics& m) {
        if (ref.name != "key") return false;
        m.aspect = 2;
        return true;
    };
    TextInfo info = TextLayout::Layout("a<sprite=key>b<sprite=none>", s);
    ASSERT_EQ(info.characterCount(), 4);
    EXPECT_TRUE(info.characterInfo[1].isSprite);
    EXPECT_TRUE(info.characterInfo[1].isVisible);
    // An aspect of 2 at font size 36 gives a sprite 72 units wide.
    EXPECT_NEAR(info.characterInfo[1].topRight.x - info.characterInfo[1].bottomLeft.x, 72, 0.5f);
    EXPECT_FALSE(info.characterInfo[3].isVisible);
    ASSERT_EQ(info.sprites.size(), 1u);
    EXPECT_EQ(info.meshInfo[static_cast<size_t>(info.characterInfo[1].meshIndex)].texture.kind,
              TextTextureRef::Kind::Sprite);
}

TEST(TextLayout, LayoutIsIndependentOfRasterScale) {
    TextLayoutSettings s = Settings(300);
    TextInfo one = TextLayout::Layout("Scale independent wrapping test", s);
    s.rasterScale = 0.5f;
    TextInfo half = TextLayout::Layout("Scale independent wrapping test", s);
    // Lines must break at the same places at half the raster scale, because the scale affects how
    // glyphs are drawn and not how far they advance.
    ASSERT_EQ(one.lineCount(), half.lineCount());
    EXPECT_NEAR(one.preferredWidth, half.preferredWidth, 0.01f);
}

TEST(GlyphAtlas, GlyphPixelsLandInThePage) {
    TextInfo info = TextLayout::Layout("W", Settings(0, 48));
    const auto& ci = info.characterInfo[0];
    ASSERT_TRUE(ci.isVisible);
    const auto& mesh = info.meshInfo[static_cast<size_t>(ci.meshIndex)];
    // The page is fetched after Layout has run, since that call is what puts the glyph into the
    // atlas.
    const AtlasPage& page = GlyphAtlas::Instance().pages()[static_cast<size_t>(mesh.texture.index)];
    Vector2 uv0 = mesh.uvs[static_cast<size_t>(ci.vertexIndex)];
    // Two vertices on from the first is the opposite corner of the quad, so the two coordinates
    // span the glyph's rectangle.
    Vector2 uv1 = mesh.uvs[static_cast<size_t>(ci.vertexIndex) + 2];
    int x0 = static_cast<int>(uv0.x * page.width), x1 = static_cast<int>(uv1.x * page.width);
    int y0 = static_cast<int>(uv0.y * page.height), y1 = static_cast<int>(uv1.y * page.height);
    long covered = 0;
    // Coverage is read from alpha, the fourth byte of each pixel, and counts when it is more than
    // about half.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) covered += page.rgba[(static_cast<size_t>(y) * page.width + x) * 4 + 3] > 128;
    EXPECT_GT(covered, (x1 - x0) * (y1 - y0) / 6);
}

TEST(Utf8, InvalidBytesBecomeReplacement) {
    // The lone FF byte and the E6 cut off at the end each become one replacement character, while
    // the valid two- and three-byte sequences around them still decode.
    std::u32string s = Utf8::Decode("a\xC3\xA9\xFF\xE6\x97\xA5\xE6");
    EXPECT_EQ(s, (std::u32string{U'a', U'é', Utf8::REPLACEMENT, U'日', Utf8::REPLACEMENT}));
    EXPECT_EQ(Utf8::Encode(U"é日"), "\xC3\xA9\xE6\x97\xA5");
}

// Markup from anywhere (players' names, chat, the network) never breaks layout.
TEST(TextLayout, ArbitraryMarkupNeverFails) {
    // The pieces mix whole tags, tag fragments, a newline and broken UTF-8, so joining them at
    // random yields nested, unclosed and malformed markup.
    const char pieces[][16] = {"<", ">", "</", "color=", "#FF0", "size=", "%", "u", "sprite", "=", "\"", "a", " ",
                               "\n", "日", "\xFF", "\xE6\x97", "</u>", "<u>", "<size=500%>", "-5", "index="};
    // The fixed seed makes the same 300 strings on each run, so a failure can be repeated; the
    // failing string is printed too.
    uint32_t seed = 12345;
    for (int i = 0; i < 300; ++i) {
        std::string s;
        int n = 1 + i % 40;
        for (int k = 0; k < n; ++k) {
            seed = seed * 1664525u + 1013904223u;
            // The upper bits are used because the low bits of this kind of generator repeat after
            // a short cycle.
            s += pieces[(seed >> 16) % (sizeof(pieces) / sizeof(pieces[0]))];
        }
        TextLayoutSettings settings;
        settings.rectSize = {200, 100};
        TextInfo info = TextLayout::Layout(s, settings);
        for (const auto& c : info.characterInfo)
            if (c.isVisible) {
                ASSERT_GE(c.meshIndex, 0) << s;
                // A visible character needs all four vertices of its quad, from `vertexIndex` to
                // `vertexIndex` + 3, inside its mesh.
                ASSERT_LT(static_cast<size_t>(c.vertexIndex) + 3, info.meshInfo[static_cast<size_t>(c.meshIndex)].vertices.size()) << s;
            }
    }
}

// Sizes beyond the largest raster size are drawn stretched, still matching their advance.
TEST(TextLayout, HugeSizesKeepGlyphsInProportion) {
    TextInfo small = TextLayout::Layout("H", Settings(0, 100));
    TextInfo huge = TextLayout::Layout("<size=2000>H", Settings(0, 100));
    auto height = [](const TextInfo& i) { return i.characterInfo[0].topRight.y - i.characterInfo[0].bottomLeft.y; };
    // The tag's 2000 against a font size of 100 gives a ratio of 20. Height and advance are
    // checked separately, since stretching the quad alone would leave the spacing wrong.
    EXPECT_NEAR(height(huge) / height(small), 20.0f, 1.0f);
    EXPECT_NEAR(huge.characterInfo[0].xAdvance / small.characterInfo[0].xAdvance, 20.0f, 0.5f);
}
