// The process-wide font registry: one FreeType library, look-ups by name and by character
// (fontconfig on the desktop, the fonts shipped with the page in the browser), and a cache
// of opened faces by file and index so that every label sharing a typeface shares its
// glyphs. Main thread only. Depends on nothing else in the engine except the log.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/text/font_face.h"

struct FT_LibraryRec_;
struct _FcFontSet;

namespace engine {

class FontLibrary {
public:
    static FontLibrary& Instance();

    // Opens a face from a file; nullptr (and a warning) when it cannot be read.
    FontFace* FaceForFile(const std::string& path, int index = 0);
    // The best installed face for a fontconfig pattern ("DejaVu Sans", "sans-serif:lang=ja").
    // Sets `exact` when the family found is the one asked for.
    FontFace* Match(const std::string& pattern, bool* exact = nullptr);
    // Some installed face that has a glyph for `cp`, or nullptr; remembered per code point.
    FontFace* FaceCovering(char32_t cp);

private:
    FontLibrary();
    ~FontLibrary();
    // The lookup's own set-up and tear-down (font_lookup.cpp or the platform's).
    void InitLookup();
    void DoneLookup();
    FT_LibraryRec_* ft_ = nullptr;
    bool fontconfigReady_ = false;
    _FcFontSet* fallbackSet_ = nullptr;
    std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> faces_;
    std::map<std::pair<std::string, int>, bool> failed_;
    std::unordered_map<std::string, std::pair<FontFace*, bool>> matches_;
    std::unordered_map<char32_t, FontFace*> coverage_;
};

}  // namespace engine
