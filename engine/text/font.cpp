// Font fallback chains.
#include "engine/text/font.h"

#include "engine/core/log.h"
#include "engine/text/font_library.h"

namespace engine {

// Builds ordered lists of faces and resolves characters against them. Create turns each entry into
// a face through the FontLibrary, drops failures and duplicates, and takes one generic match when
// nothing is left. FaceFor walks that list in order and remembers its answer, so the order fixed
// at creation decides which face wins.
std::shared_ptr<Font> Font::Create(const std::string& name, const std::vector<std::string>& families) {
    auto font = std::make_shared<Font>();
    font->name_ = name;
    FontLibrary& lib = FontLibrary::Instance();
    for (const auto& family : families) {
        FontFace* face = nullptr;
        if (family.find('/') != std::string::npos) {
            face = lib.FaceForFile(family);
        } else {
            bool exact = false;
            face = lib.Match(family, &exact);
            // Match can return a substitute for a family that is not installed; kept in the list,
            // it would be tried ahead of the families that follow.
            if (!exact) {
                Log::Warning("Font family not installed, skipped: " + family);
                face = nullptr;
            }
        }
        if (!face) continue;
        bool dup = false;
        for (FontFace* f : font->faces_) dup |= f == face;
        if (!dup) font->faces_.push_back(face);
    }
    if (font->faces_.empty()) {
        // Nothing asked for exists: take whatever fontconfig considers the default.
        if (FontFace* any = lib.Match("sans-serif")) font->faces_.push_back(any);
        else Log::Error("No font found for " + name + "; text will show as boxes");
    }
    return font;
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font = Create("Default", {"DejaVu Sans", "Noto Sans CJK JP"});
    return font;
}

std::shared_ptr<Font> Font::Japanese() {
    static std::shared_ptr<Font> font = Create("Japanese", {"Noto Sans CJK JP", "DejaVu Sans"});
    return font;
}

FontFace* Font::FaceFor(char32_t cp) {
    if (auto it = cache_.find(cp); it != cache_.end()) return it->second;
    FontFace* found = nullptr;
    for (FontFace* f : faces_)
        if (f->HasGlyph(cp)) {
            found = f;
            break;
        }
    if (!found && useSystemFallback) found = FontLibrary::Instance().FaceCovering(cp);
    // Null is remembered too, so an uncovered character is searched for once. Changing
    // useSystemFallback later has no effect on characters already looked up.
    cache_[cp] = found;
    return found;
}

}  // namespace engine
