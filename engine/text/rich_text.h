// Rich-text markup: turns a label's text with tags into a flat list of characters, each
// with its style. Tags understood: <color=name|#hex>…</color>, <size=N%|N|Npx|+N|-N>…</size>,
// <u>…</u>, and inline pictures <sprite=name>, <sprite name="x">, <sprite index=N>.
// A tag that is malformed or unknown, and a closing tag with nothing open, stays in the text
// as literal characters. Depends only on the math types.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"

namespace engine {

struct RichTextStyle {
    std::optional<Color> color;  // none: the label's own colour
    float size = 0;              // absolute size in layout units
    bool underline = false;
    bool operator==(const RichTextStyle&) const = default;
};

struct RichTextElement {
    char32_t character = 0;   // the code point (0 for a sprite)
    int styleIndex = 0;       // into RichText::styles
    bool isSprite = false;
    std::string spriteName;   // for a sprite given by name
    int spriteIndex = -1;     // for a sprite given by index
};

struct RichText {
    std::vector<RichTextStyle> styles;      // styles[0] is the base style
    std::vector<RichTextElement> elements;  // one per shown character, sprites included
    // The text without its tags (a sprite is U+FFFC), for tests and accessibility.
    std::u32string PlainText() const;

    // Parses `text` (UTF-8). `baseSize` is the label's font size; `richText` false keeps
    // every '<' literal.
    static RichText Parse(std::string_view text, float baseSize, bool richText = true);
    // Named colours accepted by <color=…> (lower case), and #RGB, #RGBA, #RRGGBB, #RRGGBBAA.
    static bool ParseColor(std::string_view value, Color& out);
};

}  // namespace engine
