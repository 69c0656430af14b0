// Layout in five steps: parse markup; pick a face per character; shape runs of one face and
// size; break lines (spaces, and between CJK characters with the common no-start and no-end
// punctuation rules); place quads with alignment. Advances come from HarfBuzz in font units
// so the layout is the same at every raster scale; glyph origins snap to device pixels.
#include "engine/text/text_layout.h"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/text/glyph_atlas.h"
#include "engine/text/rich_text.h"

namespace engine {

namespace {

// One glyph out of a shaped run. The offsets are already scaled to layout units and are measured
// from the pen position where the owning Item starts, so step 5 only adds the line's current x.
struct ShapedGlyph {
    uint32_t glyphIndex;
    float xOffset, yOffset;  // units
};

// Working record for one RichTextElement, with the same index in items, rich.elements and
// out.characterInfo. It points into the RichText, so that object must outlive the items and its
// elements vector must not be resized while they are in use.
struct Item {
    const RichTextElement* element;
    FontFace* face = nullptr;     // null: box, control, sprite
    float size = 0;
    float advance = 0;            // units
    bool missing = false;
    bool sprite = false;
    TextSpriteMetrics spriteMetrics;
    bool spriteFound = false;
    int spriteNumber = -1;
    std::vector<ShapedGlyph> glyphs;
};

// A carriage return counts as a break by itself; the line breaking step joins it with a following
// newline so the pair makes one line.
bool IsLineBreak(char32_t c) { return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029; }
// The no-break space U+00A0 is absent on purpose of the test in CanBreakBefore: a character listed
// here lets the line break after it and is left out of the line's width when it trails.
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000 || c == 0x200B || (c >= 0x2000 && c <= 0x200A) || c == 0x205F;
}
// Characters that get no face and so draw nothing. U+200B is also listed in IsSpace, so it has no
// width and still allows a line break after it. Tab falls in the range too, and Layout exempts it
// because it needs an advance.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x200B || c == 0xFEFF; }
// Ideographs, kana, Hangul syllables and the full-width forms: scripts in which a line may break
// between two characters without a space.
bool IsCJK(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}
// Characters that must not begin a line (closing brackets, small kana, stops).
bool NoStart(char32_t c) {
    static const std::u32string chars =
        U"、。，．・：；？！ー゛゜ヽヾゝゞ々〻）〕］｝〉》」』】〙〗〟’”｠»ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ…‥,.:;!?)]}";
    return chars.find(c) != std::u32string::npos;
}
// Characters that must not end a line (opening brackets).
bool NoEnd(char32_t c) {
    static const std::u32string chars = U"（〔［｛〈《「『【〘〖〝‘“｟«([{";
    return chars.find(c) != std::u32string::npos;
}

// A sprite stands for U+FFFC, which matches none of the character classes above, so callers test
// the sprite flag wherever a picture needs its own treatment.
char32_t Char(const Item& it) { return it.sprite ? 0xFFFC : it.element->character; }

// Tells whether a line may begin at item i. The order of the tests matters: a preceding space
// permits a break even before a closing bracket, and a space never starts a line after a
// non-space. With no space involved, one wide neighbour is enough, so a break may fall between a
// Latin letter and an ideograph but not between two Latin letters.
bool CanBreakBefore(const std::vector<Item>& items, size_t i) {
    if (i == 0) return false;
    char32_t prev = Char(items[i - 1]), cur = Char(items[i]);
    if (IsSpace(prev)) return true;
    if (IsSpace(cur)) return false;
    if (NoStart(cur) || NoEnd(prev)) return false;
    bool prevWide = IsCJK(prev) || items[i - 1].sprite;
    bool curWide = IsCJK(cur) || items[i].sprite;
    return prevWide || curWide;
}

// Shapes items [begin, end), which must be non-empty and share one non-null face and one size, and
// adds the resulting glyphs and advances to the items. Colour and underline do not split a run, so
// kerning and ligatures carry across those tags.
void ShapeRun(std::vector<Item>& items, size_t begin, size_t end) {
    FontFace* face = items[begin].face;
    float scale = items[begin].size / face->unitsPerEm();
    std::vector<uint32_t> cps;
    cps.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) cps.push_back(static_cast<uint32_t>(items[i].element->character));
    hb_buffer_t* buf = hb_buffer_create();
    // With the item offset at 0, HarfBuzz sets each cluster to the character's index in cps, which
    // is what maps glyphs back to items below.
    hb_buffer_add_utf32(buf, cps.data(), static_cast<int>(cps.size()), 0, static_cast<int>(cps.size()));
    hb_buffer_guess_segment_properties(buf);
    // Overrides the direction guessed from the text, because the pen in Layout only moves to the
    // right through the items in order.
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_shape(face->hbFont(), buf, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    for (unsigned g = 0; g < count; ++g) {
        // A ligature reports the cluster of its first character. If "f" and "i" merge, the "f"
        // item takes the glyph and the whole advance, while the "i" item keeps advance 0 and no
        // glyphs. The clamp keeps the index inside the run.
        size_t idx = begin + std::min<size_t>(info[g].cluster, end - begin - 1);
        Item& it = items[idx];
        // Offsets are relative to the pen position at the cluster's start.
        it.glyphs.push_back({info[g].codepoint, it.advance + pos[g].x_offset * scale, pos[g].y_offset * scale});
        // Added after the glyph is stored, so a second glyph of the same cluster is offset by the
        // first one's advance.
        it.advance += pos[g].x_advance * scale;
    }
    hb_buffer_destroy(buf);
}

struct LineMetrics {
    float ascender, descender, gap;
};

// Uses the primary face even for characters drawn by a fallback face, so a fallback glyph does not
// change the line height. Without a primary face the line is 0.8 of the size above the baseline
// and 0.2 below.
LineMetrics MetricsFor(const Font& font, float size) {
    FontFace* p = font.primary();
    if (!p) return {size * 0.8f, -size * 0.2f, 0};
    float s = size / p->unitsPerEm();
    return {p->ascender() * s, p->descender() * s, p->lineGap() * s};
}

}  // namespace

TextInfo TextLayout::Layout(std::string_view text, const TextLayoutSettings& settings) {
    TextInfo out;
    std::shared_ptr<Font> font = settings.font ? settings.font : Font::Default();
    // Later steps divide by the scale, so zero or a negative value is replaced by 1.
    const float rs = settings.rasterScale > 0 ? settings.rasterScale : 1;
    RichText rich = RichText::Parse(text, settings.fontSize, settings.richText);

    // 1. Items with faces and sizes.
    std::vector<Item> items(rich.elements.size());
    for (size_t i = 0; i < items.size(); ++i) {
        Item& it = items[i];
        it.element = &rich.elements[i];
        it.size = rich.styles[static_cast<size_t>(it.element->styleIndex)].size;
        if (it.element->isSprite) {
            it.sprite = true;
            TextSpriteRef ref{it.element->spriteName, it.element->spriteIndex};
            // With no lookup function set, the sprite counts as not found: it keeps its place in
            // the character list with zero advance and no quad.
            if (settings.spriteLookup) it.spriteFound = settings.spriteLookup(ref, it.spriteMetrics);
            if (it.spriteFound) {
                // The extra 0.05 is side margin, half of it on each side when the quad is placed.
                // At size 40 and aspect 1 the advance is 42.
                it.advance = it.size * (it.spriteMetrics.aspect + 0.05f);
                it.spriteNumber = static_cast<int>(out.sprites.size());
                out.sprites.push_back(ref);
            }
            continue;
        }
        char32_t c = it.element->character;
        // Breaks and control characters keep an item with no face and no advance, so character
        // indices still match the parsed elements.
        if (IsLineBreak(c) || (IsControl(c) && c != U'\t')) continue;
        // A tab is a fixed advance and not a jump to a tab stop: at size 20 it is 24 units when a
        // face for the space exists.
        if (c == U'\t') {
            FontFace* sp = font->FaceFor(U' ');
            it.advance = sp ? 4 * it.size * 0.3f : it.size;
            continue;
        }
        it.face = font->FaceFor(c);
        if (!it.face) {
            it.missing = true;
            ++out.missingGlyphCount;
            // Room for the replacement box: a body of 0.55 of the size plus twice a width of at
            // least one device pixel. At size 24 and scale 1 that is 13.2 + 4 = 17.2.
            it.advance = it.size * 0.55f + 2 * std::max(1.0f / rs, it.size / 12);
        }
    }

    // 2. Shape runs of one face and size.
    for (size_t i = 0; i < items.size();) {
        // Items without a face (sprites, tabs, breaks, missing glyphs) end a run, so nothing is
        // kerned across them. Shaping comes before line breaking because the breaker needs the
        // advances.
        if (!items[i].face) { ++i; continue; }
        size_t j = i + 1;
        while (j < items.size() && items[j].face == items[i].face && items[j].size == items[i].size) ++j;
        ShapeRun(items, i, j);
        i = j;
    }

    // Preferred width: the widest hard line.
    {
        // trailing holds the width of the spaces since the last non-space. For advances 10, 10 and
        // two spaces of 5, w is 30, trailing is 10 and the line counts as 20.
        float w = 0, trailing = 0;
        for (const Item& it : items) {
            if (!it.sprite && IsLineBreak(it.element->character)) {
                out.preferredWidth = std::max(out.preferredWidth, w - trailing);
                w = trailing = 0;
                continue;
            }
            w += it.advance;
            trailing = !it.sprite && IsSpace(it.element->character) ? trailing + it.advance : 0;
        }
        out.preferredWidth = std::max(out.preferredWidth, w - trailing);
    }

    // 3. Line breaking.
    const bool wrap = settings.wordWrap && settings.rectSize.x > 0;
    // The small tolerance keeps float rounding from wrapping a text whose box is exactly as wide
    // as the text.
    const float maxW = settings.rectSize.x + 0.001f;
    std::vector<std::pair<size_t, size_t>> lines;
    size_t start = 0;
    const size_t n = items.size();
    // Each pass emits one line as a half-open range and moves start to its end. The ranges cover
    // the items without gaps; trailing spaces and the break character belong to the line they end.
    while (start < n) {
        float w = 0;
        // Equal to start means that no break opportunity has been found yet on this line.
        size_t lastBreak = start;
        size_t i = start;
        bool done = false;
        for (; i < n; ++i) {
            const Item& it = items[i];
            if (!it.sprite && IsLineBreak(it.element->character)) {
                size_t endLine = i + 1;
                // "\r\n" is one break.
                if (it.element->character == U'\r' && endLine < n && !items[endLine].sprite &&
                    items[endLine].element->character == U'\n')
                    ++endLine;
                lines.push_back({start, endLine});
                start = endLine;
                done = true;
                break;
            }
            if (i > start && CanBreakBefore(items, i)) lastBreak = i;
            bool space = !it.sprite && IsSpace(it.element->character);
            // Spaces may hang past the edge and do not cause a wrap; the next non-space does.
            // Requiring i > start leaves at least one item on each line, so a character wider than
            // the box still makes progress instead of looping forever.
            if (wrap && !space && i > start && w + it.advance > maxW) {
                // A word too long for the line is cut just before the item that overflows.
                size_t br = lastBreak > start ? lastBreak : i;
                lines.push_back({start, br});
                start = br;
                done = true;
                break;
            }
            w += it.advance;
        }
        if (!done) {
            lines.push_back({start, n});
            start = n;
        }
    }
    // Empty text still gets one line, so there is a line height to align and report. Its last
    // character index is -1, one less than its first.
    if (lines.empty()) lines.push_back({0, 0});
    // A text ending in a line break has an empty last line.
    if (n > 0 && !items[n - 1].sprite && IsLineBreak(items[n - 1].element->character)) lines.push_back({n, n});

    // 4. Line metrics and vertical placement.
    out.lineInfo.resize(lines.size());
    float totalHeight = 0;
    {
        // Baselines are first computed with the text's top at y = 0 and going down; step 5 shifts
        // them by top.
        float baseline = 0;
        float prevDescender = 0;
        for (size_t l = 0; l < lines.size(); ++l) {
            LineMetrics m{0, 0, 0};
            bool any = false;
            for (size_t i = lines[l].first; i < lines[l].second; ++i) {
                LineMetrics im = MetricsFor(*font, items[i].size);
                // Matches the sprite quad, whose top lies 0.85 of the size above the baseline.
                if (items[i].sprite && items[i].spriteFound) im.ascender = std::max(im.ascender, items[i].size * 0.85f);
                m.ascender = std::max(m.ascender, im.ascender);
                m.descender = std::min(m.descender, im.descender);
                m.gap = std::max(m.gap, im.gap);
                any = true;
            }
            // An empty line has no items to measure and takes the label's own font size.
            if (!any) m = MetricsFor(*font, settings.fontSize);
            // The first line hangs from the top by its ascender, unaffected by lineSpacing. With
            // ascender 8, descender -2, gap 1 and spacing 1, the baselines are -8 and -19, and the
            // total height is 21.
            if (l == 0) baseline = -m.ascender;
            else baseline -= (m.ascender - prevDescender + m.gap) * settings.lineSpacing;
            prevDescender = m.descender;
            TextLineInfo& li = out.lineInfo[l];
            li.baseline = baseline;
            li.ascender = m.ascender;
            li.descender = m.descender;
            li.firstCharacterIndex = static_cast<int>(lines[l].first);
            li.lastCharacterIndex = static_cast<int>(lines[l].second) - 1;
            float w = 0, trailing = 0;
            for (size_t i = lines[l].first; i < lines[l].second; ++i) {
                const Item& it = items[i];
                bool space = !it.sprite && (IsSpace(it.element->character) || IsLineBreak(it.element->character));
                w += it.advance;
                trailing = space ? trailing + it.advance : 0;
            }
            li.width = w - trailing;
        }
        totalHeight = -(baseline + prevDescender);
    }
    out.preferredHeight = totalHeight;

    const Vector2 rmin = settings.rectMin, rsize = settings.rectSize;
    // Relies on the order of TextAlignment, three columns to a row: MiddleRight is 5, which gives
    // column 2 and row 1.
    int col = static_cast<int>(settings.alignment) % 3;
    int row = static_cast<int>(settings.alignment) / 3;
    float top = rmin.y + rsize.y;
    // Places the block's top half its height above the box's centre. For a box from 0 to 100 and a
    // text 20 high, top is 60 and the text ends at 40.
    if (row == 1) top = rmin.y + rsize.y * 0.5f + totalHeight * 0.5f;
    else if (row == 2) top = rmin.y + totalHeight;

    // 5. Quads.
    std::map<std::pair<int, int>, int> meshByTexture;
    // Finds or creates the mesh for a texture. The kind is part of the key because atlas page 0
    // and sprite 0 are different textures. A new mesh may reallocate out.meshInfo, so a returned
    // reference is good only until the next call.
    auto meshFor = [&](TextTextureRef ref) -> TextMeshInfo& {
        auto key = std::make_pair(static_cast<int>(ref.kind), ref.index);
        auto found = meshByTexture.find(key);
        if (found == meshByTexture.end()) {
            found = meshByTexture.emplace(key, static_cast<int>(out.meshInfo.size())).first;
            out.meshInfo.push_back({});
            out.meshInfo.back().texture = ref;
        }
        return out.meshInfo[static_cast<size_t>(found->second)];
    };
    // Appends one quad in the vertex order that TextMeshInfo documents and returns its first
    // vertex index. uv0 goes with the bottom-left corner and uv1 with the top-right.
    auto addQuad = [&](TextMeshInfo& mesh, Vector2 bl, Vector2 tr, Vector2 uv0, Vector2 uv1, Color32 c) {
        uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
        mesh.vertices.push_back({bl.x, bl.y, 0});
        mesh.vertices.push_back({bl.x, tr.y, 0});
        mesh.vertices.push_back({tr.x, tr.y, 0});
        mesh.vertices.push_back({tr.x, bl.y, 0});
        mesh.uvs.push_back({uv0.x, uv0.y});
        mesh.uvs.push_back({uv0.x, uv1.y});
        mesh.uvs.push_back({uv1.x, uv1.y});
        mesh.uvs.push_back({uv1.x, uv0.y});
        for (int k = 0; k < 4; ++k) mesh.colors32.push_back(c);
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + k);
        return static_cast<int>(base);
    };
    // Rounds to the device pixel grid: at scale 2, 3.3 becomes 3.5.
    auto snap = [rs](float v) { return std::round(v * rs) / rs; };
    GlyphAtlas& atlas = GlyphAtlas::Instance();

    out.characterInfo.resize(n);
    for (size_t l = 0; l < lines.size(); ++l) {
        TextLineInfo& li = out.lineInfo[l];
        li.baseline += top;
        float x = rmin.x;
        // li.width leaves out trailing spaces, so they do not pull centred or right-aligned lines
        // to the left.
        if (col == 1) x = rmin.x + (rsize.x - li.width) * 0.5f;
        else if (col == 2) x = rmin.x + rsize.x - li.width;
        float baseline = snap(li.baseline);
        // Underline spans: [start x, colour, style] while consecutive items share them.
        bool ulOpen = false;
        float ulStart = 0, ulEnd = 0, ulY = 0, ulThick = 0;
        Color32 ulColor;
        // Emits the open underline as one quad. A span with only spaces has no width and is
        // dropped. It samples the atlas's white block, so the vertex colour alone decides how it
        // looks.
        auto flushUnderline = [&]() {
            if (!ulOpen) return;
            ulOpen = false;
            if (ulEnd <= ulStart) return;
            const AtlasGlyph& w = atlas.WhiteBlock();
            TextMeshInfo& mesh = meshFor({TextTextureRef::Kind::AtlasPage, w.page});
            addQuad(mesh, {ulStart, ulY - ulThick}, {ulEnd, ulY}, w.uvMin, w.uvMax, ulColor);
        };
        for (size_t i = lines[l].first; i < lines[l].second; ++i) {
            Item& it = items[i];
            const RichTextStyle& style = rich.styles[static_cast<size_t>(it.element->styleIndex)];
            Color c = style.color ? *style.color : settings.color;
            // A colour tag replaces the label's colour but still fades with the label's alpha.
            if (style.color) c.a *= settings.color.a;
            Color32 c32 = Color32::FromColor(c);
            TextCharacterInfo& ci = out.characterInfo[i];
            ci.character = it.sprite ? 0 : it.element->character;
            ci.isSprite = it.sprite;
            ci.lineNumber = static_cast<int>(l);
            ci.pointSize = it.size;
            ci.origin = {x, li.baseline};
            ci.color = c32;
            // Characters without a quad keep an empty rectangle at the pen position.
            ci.bottomLeft = ci.topRight = {x, li.baseline};
            int wanted = static_cast<int>(std::lround(it.size * rs));
            // Size 400 at scale 2 wants 800 pixels; it is rasterised at 512 and each bitmap pixel
            // then covers 400 / 512 = 0.78 units.
            int px = std::clamp(wanted, 1, 512);
            // Layout units per bitmap pixel: 1 / rs keeps glyphs pixel-exact; a clamped raster
            // size is stretched to the size asked for.
            float upp = px == wanted ? 1.0f / rs : it.size / static_cast<float>(px);
            bool first = true;
            // Grows the character's rectangle over its quads. The first call replaces the
            // pen-position placeholder, which would otherwise be included.
            auto extend = [&](Vector2 bl, Vector2 tr) {
                if (first) { ci.bottomLeft = bl; ci.topRight = tr; first = false; return; }
                ci.bottomLeft = {std::min(ci.bottomLeft.x, bl.x), std::min(ci.bottomLeft.y, bl.y)};
                ci.topRight = {std::max(ci.topRight.x, tr.x), std::max(ci.topRight.y, tr.y)};
            };
            if (it.sprite && it.spriteFound) {
                Vector2 bl{snap(x + it.size * 0.025f), baseline - it.size * 0.15f};
                Vector2 tr{bl.x + it.size * it.spriteMetrics.aspect, bl.y + it.size};
                TextMeshInfo& mesh = meshFor({TextTextureRef::Kind::Sprite, it.spriteNumber});
                // Without a colour tag a picture keeps its own colours and takes only the label's
                // alpha.
                Color32 tint = Color32::FromColor(style.color ? c : Color(1, 1, 1, settings.color.a));
                ci.color = tint;
                ci.vertexIndex = addQuad(mesh, bl, tr, it.spriteMetrics.uvMin, it.spriteMetrics.uvMax, tint);
                // Valid because meshFor has not been called again since it returned this
                // reference.
                ci.meshIndex = static_cast<int>(&mesh - out.meshInfo.data());
                ci.isVisible = true;
                extend(bl, tr);
            } else if (it.missing) {
                const AtlasGlyph& g = atlas.MissingGlyphBox(px);
                float gx = snap(x) + g.left * upp;
                Vector2 bl{gx, baseline}, tr{gx + g.width * upp, baseline + g.height * upp};
                TextMeshInfo& mesh = meshFor({TextTextureRef::Kind::AtlasPage, g.page});
                ci.vertexIndex = addQuad(mesh, bl, tr, g.uvMin, g.uvMax, c32);
                ci.meshIndex = static_cast<int>(&mesh - out.meshInfo.data());
                ci.isVisible = true;
                extend(bl, tr);
            } else if (it.face) {
                for (const ShapedGlyph& sg : it.glyphs) {
                    const AtlasGlyph& g = atlas.Glyph(it.face, sg.glyphIndex, px);
                    // Glyphs without a bitmap, such as a space, add no quad and leave the
                    // character invisible.
                    if (g.empty()) continue;
                    // Only the drawn position is snapped. The pen x stays exact, so rounding
                    // errors do not add up along the line.
                    float gx = snap(x + sg.xOffset) + g.left * upp;
                    float gy = baseline + snap(sg.yOffset) + g.top * upp;
                    Vector2 bl{gx, gy - g.height * upp}, tr{gx + g.width * upp, gy};
                    TextMeshInfo& mesh = meshFor({TextTextureRef::Kind::AtlasPage, g.page});
                    int v = addQuad(mesh, bl, tr, g.uvMin, g.uvMax, c32);
                    // A character drawn with several glyphs points at its first quad.
                    if (!ci.isVisible) {
                        ci.vertexIndex = v;
                        ci.meshIndex = static_cast<int>(&mesh - out.meshInfo.data());
                        ci.isVisible = true;
                    }
                    extend(bl, tr);
                }
            }
            // Underline.
            bool lineBreak = !it.sprite && IsLineBreak(it.element->character);
            if (style.underline && !lineBreak) {
                FontFace* p = font->primary();
                float s = p ? it.size / p->unitsPerEm() : 0;
                float y = p ? baseline + p->underlinePosition() * s : baseline - it.size * 0.1f;
                // At least one device pixel thick, so the line does not vanish at small sizes.
                float thick = std::max(1.0f / rs, p ? p->underlineThickness() * s : it.size * 0.05f);
                if (ulOpen && (ulColor != c32 || std::fabs(ulY - y) > 0.01f)) flushUnderline();
                bool space = !it.sprite && IsSpace(it.element->character);
                if (!ulOpen) {
                    ulOpen = true;
                    ulStart = x;
                    ulEnd = x;
                    ulY = snap(y + thick * 0.5f);
                    ulThick = thick;
                    ulColor = c32;
                }
                // Spaces inside an underlined run are underlined; trailing ones are not.
                if (!space) ulEnd = x + it.advance;
            } else {
                flushUnderline();
            }
            x += it.advance;
            ci.xAdvance = x;
        }
        // Closes the span at the line's end, since an underline continuing on the next line needs
        // its own quad.
        flushUnderline();
    }
    return out;
}

Vector2 TextLayout::PreferredSize(std::string_view text, const TextLayoutSettings& settings) {
    // Runs the full layout, quads included, so it costs as much as Layout. The box width affects
    // the height but not the width returned.
    TextInfo info = Layout(text, settings);
    return {info.preferredWidth, info.preferredHeight};
}

}  // namespace engine
