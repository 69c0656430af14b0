// FreeType and HarfBuzz open the font files; where the names come from is the lookup's
// business (font_lookup.cpp: fontconfig on the desktop). A failure anywhere yields no
// face, never an exception: text then shows boxes.
#include "engine/text/font_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

FontLibrary& FontLibrary::Instance() {
    static FontLibrary library;
    return library;
}

FontLibrary::FontLibrary() {
    if (FT_Init_FreeType(&ft_) != 0) {
        ft_ = nullptr;
        Log::Error("FreeType could not be initialised; text will show as boxes");
    }
    InitLookup();
}

FontLibrary::~FontLibrary() {
    faces_.clear();
    DoneLookup();
    if (ft_) FT_Done_FreeType(ft_);
}

FontFace* FontLibrary::FaceForFile(const std::string& path, int index) {
    auto key = std::make_pair(path, index);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
    if (failed_.count(key) || !ft_) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(ft_, path.c_str(), index, &face) != 0 || !face) {
        Log::Warning("Font file could not be opened: " + path);
        failed_[key] = true;
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face)) {
        Log::Warning("Font is not scalable and is skipped: " + path);
        FT_Done_Face(face);
        failed_[key] = true;
        return nullptr;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index));
    hb_blob_destroy(blob);
    hb_font_t* hbFont = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    auto owned = std::make_unique<FontFace>(face, hbFont, path, index);
    FontFace* raw = owned.get();
    faces_[key] = std::move(owned);
    return raw;
}

}  // namespace engine
