// FreeType and HarfBuzz behind FontFace. Glyphs are rendered with light hinting (vertical
// only) so that the unhinted advances HarfBuzz gives stay consistent with the bitmaps.
#include "engine/text/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <atomic>
#include <cstring>

namespace engine {

namespace {
// Wraps one FreeType face and its HarfBuzz font: construction copies the metrics in font units,
// and Rasterize turns a glyph index into tightly packed coverage. The FreeType face carries a
// current size and a single glyph slot that the next load overwrites, so pixels are copied out
// before returning. Face ids count up from 1.
std::atomic<int> nextFaceId{1};
}

FontFace::FontFace(FT_Face face, hb_font_t* font, std::string path, int index)
    : face_(face), hb_(font), path_(std::move(path)), index_(index), id_(nextFaceId++) {
    if (face_->family_name) family_ = face_->family_name;
    if (FT_IS_SCALABLE(face_)) {
        upem_ = face_->units_per_EM > 0 ? face_->units_per_EM : 1000;
        ascender_ = face_->ascender;
        descender_ = face_->descender;
        // The descender is negative, so subtracting it adds its depth: height 1200, ascender 900
        // and descender -250 leave a gap of 50. A negative gap becomes 0.
        lineGap_ = static_cast<float>(face_->height - (face_->ascender - face_->descender));
        if (lineGap_ < 0) lineGap_ = 0;
        if (face_->underline_thickness > 0) {
            underlinePos_ = face_->underline_position;
            underlineThickness_ = face_->underline_thickness;
        } else {
            underlinePos_ = -0.1f * upem_;
            underlineThickness_ = 0.05f * upem_;
        }
    }
    // Shape in font units: advances scale linearly to any size.
    unsigned upem = static_cast<unsigned>(upem_);
    hb_font_set_scale(hb_, static_cast<int>(upem), static_cast<int>(upem));
}

FontFace::~FontFace() {
    hb_font_destroy(hb_);
    FT_Done_Face(face_);
}

uint32_t FontFace::GlyphIndex(char32_t cp) const {
    return FT_Get_Char_Index(face_, static_cast<FT_ULong>(cp));
}

bool FontFace::Rasterize(uint32_t glyphIndex, int pixelSize, GlyphBitmap& out) {
    out = GlyphBitmap{};
    if (pixelSize < 1) pixelSize = 1;
    // The size is recorded only after FreeType accepted it, so a refused size is tried again on
    // the next call.
    if (pixelSize != currentPixelSize_) {
        if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
        currentPixelSize_ = pixelSize;
    }
    if (FT_Load_Glyph(face_, glyphIndex, FT_LOAD_TARGET_LIGHT) != 0) return false;
    if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = face_->glyph->bitmap;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = face_->glyph->bitmap_left;
    out.top = face_->glyph->bitmap_top;
    // A blank glyph such as a space is a success with zero size, which callers can tell from a
    // failed load.
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || out.width == 0 || out.height == 0) {
        out.width = out.height = 0;
        return true;
    }
    out.coverage.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // Rows in FreeType's buffer lie pitch bytes apart, which can exceed the width, so each row
        // is copied separately.
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        std::memcpy(&out.coverage[static_cast<size_t>(y) * out.width], row, static_cast<size_t>(out.width));
    }
    return true;
}

}  // namespace engine
