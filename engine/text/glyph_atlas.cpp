// Shelf packing: glyphs of similar height share a row; a full page opens the next one.
#include "engine/text/glyph_atlas.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Turns glyphs into rectangles on shared pages. Glyph and MissingGlyphBox look up a packed 64-bit
// key; on a miss they produce coverage, which Place copies onto a shelf and describes by pixel
// position and texture coordinates. Nothing is evicted, so a rectangle keeps its place once
// assigned. Each placement raises the page's version, which is how readers notice new pixels.
GlyphAtlas& GlyphAtlas::Instance() {
    static GlyphAtlas atlas;
    return atlas;
}

GlyphAtlas::GlyphAtlas() {
    std::vector<uint8_t> solid(8 * 8, 255);
    white_ = Place(8, 8, solid.data());
    // Sample the middle of the block so filtering never reaches its transparent border.
    const AtlasPage& p = pages_[static_cast<size_t>(white_.page)];
    // The block is the first placement and starts at pixel 1, so the sampled square runs from 4.5
    // to 5.5 around its centre at 5.
    white_.uvMin = {(white_.x + 3.5f) / p.width, (white_.y + 3.5f) / p.height};
    white_.uvMax = {(white_.x + 4.5f) / p.width, (white_.y + 4.5f) / p.height};
}

AtlasGlyph GlyphAtlas::Place(int w, int h, const uint8_t* coverage) {
    AtlasGlyph g;
    if (w <= 0 || h <= 0) return g;
    w = std::min(w, ATLAS_PAGE_SIZE - 2 * PADDING);
    h = std::min(h, ATLAS_PAGE_SIZE - 2 * PADDING);
    int needW = w + 2 * PADDING, needH = h + 2 * PADDING;
    Shelf* shelf = nullptr;
    // A shelf may be somewhat taller than needed, but not wastefully so: for needH 20 it accepts
    // heights 20 to 28. Shelves on earlier pages still fill up.
    for (auto& s : shelves_)
        if (s.height >= needH && s.height <= needH + needH / 3 + 2 && s.x + needW <= ATLAS_PAGE_SIZE) {
            shelf = &s;
            break;
        }
    if (!shelf) {
        // A new shelf goes only on the last page, directly above the highest one there.
        int page = pages_.empty() ? -1 : static_cast<int>(pages_.size()) - 1;
        int y = 0;
        if (page >= 0) {
            for (auto& s : shelves_)
                if (s.page == page) y = std::max(y, s.y + s.height);
        }
        if (page < 0 || y + needH > ATLAS_PAGE_SIZE) {
            AtlasPage np;
            np.width = np.height = ATLAS_PAGE_SIZE;
            np.rgba.assign(static_cast<size_t>(ATLAS_PAGE_SIZE) * ATLAS_PAGE_SIZE * 4, 0);
            // Colour is white even where alpha is 0, so filtering at a glyph's edge does not blend
            // in black.
            for (size_t i = 0; i < np.rgba.size(); i += 4) np.rgba[i] = np.rgba[i + 1] = np.rgba[i + 2] = 255;
            pages_.push_back(std::move(np));
            page = static_cast<int>(pages_.size()) - 1;
            y = 0;
        }
        shelves_.push_back({page, y, needH, 0});
        shelf = &shelves_.back();
    }
    g.page = shelf->page;
    g.x = shelf->x + PADDING;
    g.y = shelf->y + PADDING;
    g.width = w;
    g.height = h;
    shelf->x += needW;
    AtlasPage& p = pages_[static_cast<size_t>(g.page)];
    // Bitmaps come top row first; pages are bottom row first.
    for (int row = 0; row < h; ++row) {
        int py = g.y + (h - 1 - row);
        uint8_t* dst = &p.rgba[(static_cast<size_t>(py) * p.width + g.x) * 4];
        const uint8_t* src = coverage + static_cast<size_t>(row) * w;
        for (int col = 0; col < w; ++col) dst[col * 4 + 3] = src[col];
    }
    ++p.version;
    g.uvMin = {static_cast<float>(g.x) / p.width, static_cast<float>(g.y) / p.height};
    g.uvMax = {static_cast<float>(g.x + w) / p.width, static_cast<float>(g.y + h) / p.height};
    return g;
}

const AtlasGlyph& GlyphAtlas::Glyph(FontFace* face, uint32_t glyphIndex, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    // The glyph index fills the low 32 bits, the size bits 32 to 41 and the face id the rest. The
    // clamp to 512 keeps the size within its ten bits.
    uint64_t key = (static_cast<uint64_t>(face ? face->id() : 0) << 42) |
                   (static_cast<uint64_t>(pixelSize) << 32) | glyphIndex;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    GlyphBitmap bm;
    AtlasGlyph g;
    if (face && face->Rasterize(glyphIndex, pixelSize, bm)) {
        g = Place(bm.width, bm.height, bm.coverage.data());
        g.left = bm.left;
        g.top = bm.top;
    }
    // A failed rasterisation is stored as an empty glyph and not retried. References into an
    // unordered_map survive later insertions.
    return glyphs_[key] = g;
}

const AtlasGlyph& GlyphAtlas::MissingGlyphBox(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    // The highest 22-bit value stands in for a face id, keeping boxes apart from real glyphs in
    // the same map.
    uint64_t key = (static_cast<uint64_t>(0x3FFFFF) << 42) | (static_cast<uint64_t>(pixelSize) << 32);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    // A hollow rectangle, about the size of a capital letter.
    int w = std::max(3, static_cast<int>(std::lround(pixelSize * 0.55f)));
    int h = std::max(4, static_cast<int>(std::lround(pixelSize * 0.72f)));
    // At size 28 the box is 15 by 20 pixels with a border of 2.
    int t = std::max(1, static_cast<int>(std::lround(pixelSize / 14.0f)));
    std::vector<uint8_t> px(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < t || y < t || x >= w - t || y >= h - t) px[static_cast<size_t>(y) * w + x] = 255;
    AtlasGlyph g = Place(w, h, px.data());
    g.left = std::max(1, pixelSize / 12);
    // A top equal to the height puts the lower edge on the baseline.
    g.top = h;
    return glyphs_[key] = g;
}

const AtlasGlyph& GlyphAtlas::WhiteBlock() { return white_; }

}  // namespace engine
