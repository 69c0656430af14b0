// fontconfig resolves family names and per-character fallbacks; FreeType and HarfBuzz open
// the files. A failure anywhere yields no face, never an exception: text then shows boxes.
#include "engine/text/font_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cctype>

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
    fontconfigReady_ = FcInit() == FcTrue;
    if (!fontconfigReady_) Log::Error("fontconfig could not be initialised");
}

FontLibrary::~FontLibrary() {
    faces_.clear();
    if (fallbackSet_) FcFontSetDestroy(fallbackSet_);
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

namespace {

std::string LowerNoSpace(std::string s) {
    std::string r;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) r.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return r;
}

}  // namespace

FontFace* FontLibrary::Match(const std::string& pattern, bool* exact) {
    if (auto it = matches_.find(pattern); it != matches_.end()) {
        if (exact) *exact = it->second.second;
        return it->second.first;
    }
    FontFace* result = nullptr;
    bool isExact = false;
    if (fontconfigReady_) {
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
        if (pat) {
            FcConfigSubstitute(nullptr, pat, FcMatchPattern);
            FcDefaultSubstitute(pat);
            FcResult res = FcResultNoMatch;
            FcPattern* match = FcFontMatch(nullptr, pat, &res);
            if (match) {
                FcChar8* file = nullptr;
                int index = 0;
                FcChar8* family = nullptr;
                if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                    FcPatternGetInteger(match, FC_INDEX, 0, &index);
                    result = FaceForFile(reinterpret_cast<const char*>(file), index);
                    // Which family was asked for: the text before any ':' or '-size'.
                    std::string asked = pattern.substr(0, pattern.find(':'));
                    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
                        if (LowerNoSpace(reinterpret_cast<const char*>(family)) == LowerNoSpace(asked)) isExact = true;
                }
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pat);
        }
    }
    matches_[pattern] = {result, isExact};
    if (exact) *exact = isExact;
    return result;
}

FontFace* FontLibrary::FaceCovering(char32_t cp) {
    if (auto it = coverage_.find(cp); it != coverage_.end()) return it->second;
    FontFace* result = nullptr;
    if (fontconfigReady_ && !fallbackSet_) {
        // Every installed font, best first for a sans-serif request; sorted once, so a text
        // full of unusual characters costs one pass over character sets per new character.
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res = FcResultNoMatch;
        fallbackSet_ = FcFontSort(nullptr, pat, FcFalse, nullptr, &res);
        FcPatternDestroy(pat);
    }
    if (fallbackSet_) {
        for (int i = 0; i < fallbackSet_->nfont && !result; ++i) {
            FcPattern* font = fallbackSet_->fonts[i];
            FcCharSet* fontChars = nullptr;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &fontChars) != FcResultMatch) continue;
            if (!FcCharSetHasChar(fontChars, static_cast<FcChar32>(cp))) continue;
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            FontFace* face = FaceForFile(reinterpret_cast<const char*>(file), index);
            if (face && face->HasGlyph(cp)) result = face;
        }
    }
    coverage_[cp] = result;
    return result;
}

}  // namespace engine
