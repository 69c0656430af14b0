// The desktop's font lookup: fontconfig resolves family names and per-character
// fallbacks among the installed fonts; FontLibrary opens the files it names. Depends on
// fontconfig and the log only.
#include <fontconfig/fontconfig.h>

#include <cctype>

#include "engine/core/log.h"
#include "engine/text/font_library.h"

namespace engine {

// Asks fontconfig which file best fits a name and which installed font has a character. Both paths
// end in FaceForFile, so repeated hits on a file and index share one opened face, and both
// remember their answer, null included. The sorted fallback list is built when first needed and
// freed by DoneLookup. When FcInit fails, both look-ups yield null.
void FontLibrary::InitLookup() {
    fontconfigReady_ = FcInit() == FcTrue;
    if (!fontconfigReady_) Log::Error("fontconfig could not be initialised");
}

void FontLibrary::DoneLookup() {
    if (fallbackSet_) FcFontSetDestroy(fallbackSet_);
    fallbackSet_ = nullptr;
}

namespace {

// Makes family names comparable regardless of case and spacing: "DejaVu Sans" and "dejavusans"
// both become "dejavusans".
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
            // Both substitutions have to run before FcFontMatch, which expects a pattern already
            // completed by the configuration and the defaults.
            FcConfigSubstitute(nullptr, pat, FcMatchPattern);
            FcDefaultSubstitute(pat);
            FcResult res = FcResultNoMatch;
            FcPattern* match = FcFontMatch(nullptr, pat, &res);
            if (match) {
                FcChar8* file = nullptr;
                int index = 0;
                FcChar8* family = nullptr;
                // The string belongs to the matched pattern, so it must be used before
                // FcPatternDestroy below.
                if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                    FcPatternGetInteger(match, FC_INDEX, 0, &index);
                    result = FaceForFile(reinterpret_cast<const char*>(file), index);
                    // Which family was asked for: the text before any ':' or '-size'.
                    std::string asked = pattern.substr(0, pattern.find(':'));
                    // A font may list several family names, and one equal name is enough. For
                    // "sans-serif:lang=ja" the text compared is "sans-serif". The name alone
                    // decides this flag, so it can be true while the face is null.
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
        // FcFalse turns trimming off, so fonts that add no new characters stay listed and can step
        // in when an earlier file does not open.
        fallbackSet_ = FcFontSort(nullptr, pat, FcFalse, nullptr, &res);
        FcPatternDestroy(pat);
    }
    if (fallbackSet_) {
        for (int i = 0; i < fallbackSet_->nfont && !result; ++i) {
            FcPattern* font = fallbackSet_->fonts[i];
            FcCharSet* fontChars = nullptr;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &fontChars) != FcResultMatch) continue;
            // The character set comes from fontconfig's own data, so files without the character
            // are never opened here.
            if (!FcCharSetHasChar(fontChars, static_cast<FcChar32>(cp))) continue;
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            FontFace* face = FaceForFile(reinterpret_cast<const char*>(file), index);
            // The opened face has the last word: if it failed to load or its character map lacks
            // the character, the loop goes on to the next font.
            if (face && face->HasGlyph(cp)) result = face;
        }
    }
    coverage_[cp] = result;
    return result;
}

}  // namespace engine
