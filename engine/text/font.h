// A font as labels use it: an ordered list of typefaces tried in turn for each character,
// then any installed face that covers it (through fontconfig), then a replacement box.
// Fonts are shared (std::shared_ptr) and live as long as a label uses them.
// Depends on FontLibrary only.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/text/font_face.h"

namespace engine {

class Font {
public:
    // Families or file paths (a path contains '/'), in the order they are tried. Unknown
    // families are skipped with a warning; the list may end up empty (all boxes).
    static std::shared_ptr<Font> Create(const std::string& name, const std::vector<std::string>& families);
    // Latin and accented text first, Japanese through the fallback.
    static std::shared_ptr<Font> Default();
    // Japanese first, so kana and kanji use Japanese glyph forms.
    static std::shared_ptr<Font> Japanese();

    const std::string& name() const { return name_; }
    const std::vector<FontFace*>& faces() const { return faces_; }
    // The face that draws `cp`, or nullptr when nothing installed has it.
    FontFace* FaceFor(char32_t cp);
    // The face whose metrics set line heights.
    FontFace* primary() const { return faces_.empty() ? nullptr : faces_.front(); }
    // When false, characters missing from the listed faces show boxes instead of asking
    // fontconfig (tests use it to see the replacement box).
    bool useSystemFallback = true;

private:
    std::string name_;
    std::vector<FontFace*> faces_;
    std::unordered_map<char32_t, FontFace*> cache_;
};

}  // namespace engine
