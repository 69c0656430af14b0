// One typeface file (a face of a .ttf/.otf/.ttc) opened with FreeType for rasterising and
// with HarfBuzz for shaping. Shaping works in font units, so layout does not depend on the
// size glyphs are rasterised at. Owned by the FontLibrary; depends on nothing in the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FT_FaceRec_;
struct hb_font_t;

namespace engine {

struct GlyphBitmap {
    int width = 0, height = 0;   // pixels
    int left = 0, top = 0;       // bearing from the pen position, pixels, y up
    std::vector<uint8_t> coverage;  // width * height, top row first
};

class FontFace {
public:
    FontFace(FT_FaceRec_* face, hb_font_t* font, std::string path, int index);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& path() const { return path_; }
    int index() const { return index_; }
    const std::string& familyName() const { return family_; }
    int id() const { return id_; }

    uint32_t GlyphIndex(char32_t cp) const;
    bool HasGlyph(char32_t cp) const { return GlyphIndex(cp) != 0; }
    float unitsPerEm() const { return upem_; }
    // Metrics in font units (y up): ascender positive, descender negative.
    float ascender() const { return ascender_; }
    float descender() const { return descender_; }
    float lineGap() const { return lineGap_; }
    float underlinePosition() const { return underlinePos_; }
    float underlineThickness() const { return underlineThickness_; }

    hb_font_t* hbFont() const { return hb_; }
    // Renders one glyph at a pixel size as 8-bit coverage; an empty bitmap for a blank glyph.
    bool Rasterize(uint32_t glyphIndex, int pixelSize, GlyphBitmap& out);

private:
    FT_FaceRec_* face_;
    hb_font_t* hb_;
    std::string path_;
    std::string family_;
    int index_;
    int id_;
    int currentPixelSize_ = -1;
    float upem_ = 1000, ascender_ = 800, descender_ = -200, lineGap_ = 0;
    float underlinePos_ = -100, underlineThickness_ = 50;
};

}  // namespace engine
