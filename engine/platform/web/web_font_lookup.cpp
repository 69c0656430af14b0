// The browser's font lookup: there is no fontconfig and no system font folder, so the
// page ships its fonts in the preloaded file system under /fonts, and a family name maps
// to one of them through the table below. A family that is not shipped is not matched
// (Font::Create then skips it, as it does on a desktop without it); a request by generic
// name ("sans-serif", with or without fontconfig properties) takes the first shipped font.
// Depends on the log and the file system only.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/text/font_library.h"

namespace engine {

namespace {

struct ShippedFont {
    const char* family;  // lower case, no spaces
    const char* file;
};

// Order matters for characters: the first file that has a glyph draws it.
constexpr ShippedFont SHIPPED[] = {
    {"dejavusans", "/fonts/DejaVuSans.ttf"},
    {"dejavusansbold", "/fonts/DejaVuSans-Bold.ttf"},
    {"dejavusansmono", "/fonts/DejaVuSansMono.ttf"},
    // The build ships the Japanese face cut down to the game's characters, or the whole collection.
    {"notosanscjkjp", "/fonts/NotoSansCJKjp-Subset.otf"},
    {"notosanscjkjp", "/fonts/NotoSansCJK-Regular.ttc"},
};

std::string LowerNoSpace(const std::string& s) {
    std::string r;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) r.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return r;
}

bool Shipped(const char* file) {
    std::error_code ec;
    return std::filesystem::exists(file, ec);
}

}  // namespace

void FontLibrary::InitLookup() {
    fontconfigReady_ = std::any_of(std::begin(SHIPPED), std::end(SHIPPED), [](const ShippedFont& f) { return Shipped(f.file); });
    if (!fontconfigReady_) Log::Error("No fonts were shipped with the page under /fonts");
}

void FontLibrary::DoneLookup() { fallbackSet_ = nullptr; }

FontFace* FontLibrary::Match(const std::string& pattern, bool* exact) {
    if (auto it = matches_.find(pattern); it != matches_.end()) {
        if (exact) *exact = it->second.second;
        return it->second.first;
    }
    const std::string asked = LowerNoSpace(pattern.substr(0, pattern.find(':')));
    FontFace* result = nullptr;
    bool isExact = false;
    for (const ShippedFont& f : SHIPPED) {
        if (asked == f.family && Shipped(f.file)) {
            result = FaceForFile(f.file);
            isExact = result != nullptr;
            break;
        }
    }
    for (const ShippedFont& f : SHIPPED) {
        if (result) break;
        if (Shipped(f.file)) result = FaceForFile(f.file);
    }
    matches_[pattern] = {result, isExact};
    if (exact) *exact = isExact;
    return result;
}

FontFace* FontLibrary::FaceCovering(char32_t cp) {
    if (auto it = coverage_.find(cp); it != coverage_.end()) return it->second;
    FontFace* result = nullptr;
    for (const ShippedFont& f : SHIPPED) {
        if (!Shipped(f.file)) continue;
        FontFace* face = FaceForFile(f.file);
        if (face && face->HasGlyph(cp)) {
            result = face;
            break;
        }
    }
    coverage_[cp] = result;
    return result;
}

}  // namespace engine
