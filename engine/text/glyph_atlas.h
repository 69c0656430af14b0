// The glyph atlas: rasterised glyphs packed into RGBA pages (white, coverage in alpha, rows
// from the bottom as the engine's textures are), shared by every label. Pages are CPU pixels
// with a change counter; the renderer side uploads a page when its counter moves.
// Depends on FontFace only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math/vector.h"
#include "engine/text/font_face.h"

namespace engine {

struct AtlasGlyph {
    int page = 0;
    int x = 0, y = 0, width = 0, height = 0;  // pixels in the page, y from the bottom
    int left = 0, top = 0;                    // bearing, pixels, y up
    Vector2 uvMin, uvMax;                     // texture coordinates (bottom-left, top-right)
    bool empty() const { return width == 0 || height == 0; }
};

struct AtlasPage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, bottom row first
    uint64_t version = 0;       // bumped on every change
};

class GlyphAtlas {
public:
    // Not PAGE_SIZE: the C library of some platforms defines that as a macro.
    static constexpr int ATLAS_PAGE_SIZE = 1024;
    static constexpr int PADDING = 1;
    static GlyphAtlas& Instance();

    // The glyph of `face` at a pixel size, rasterised on first use.
    const AtlasGlyph& Glyph(FontFace* face, uint32_t glyphIndex, int pixelSize);
    // The replacement box for a missing character at a pixel size.
    const AtlasGlyph& MissingGlyphBox(int pixelSize);
    // A small block of opaque white on page 0 for underlines and solid quads.
    const AtlasGlyph& WhiteBlock();

    const std::vector<AtlasPage>& pages() const { return pages_; }
    size_t glyphCount() const { return glyphs_.size(); }

private:
    GlyphAtlas();
    AtlasGlyph Place(int w, int h, const uint8_t* coverageTopFirst);
    struct Shelf { int page, y, height, x; };
    std::vector<AtlasPage> pages_;
    std::vector<Shelf> shelves_;
    std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
    AtlasGlyph white_;
};

}  // namespace engine
