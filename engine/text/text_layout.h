// Text layout: markup, font fallback, shaping (HarfBuzz), line breaking, alignment and the
// glyph quads of a label. Pure CPU work: the result refers to atlas pages and inline
// pictures by number, so it runs and is tested without a GPU. Depends on the font classes,
// the atlas and the markup parser.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/text/font.h"
#include "engine/text/text_info.h"

namespace engine {

enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// How an inline picture is drawn: its width over its height and its texture rectangle.
struct TextSpriteMetrics {
    float aspect = 1;
    Vector2 uvMin{0, 0}, uvMax{1, 1};
};

struct TextLayoutSettings {
    std::shared_ptr<Font> font;            // Font::Default() when empty
    float fontSize = 36;                   // layout units (reference pixels on a screen canvas)
    Color color{0.067f, 0.067f, 0.067f, 1};
    bool richText = true;
    bool wordWrap = true;
    TextAlignment alignment = TextAlignment::UpperLeft;
    float lineSpacing = 1;                 // multiplier of the natural line height
    Vector2 rectMin{0, 0};                 // the box, in local units, y up
    Vector2 rectSize{0, 0};                // width 0 with wrapping on: no wrapping
    float rasterScale = 1;                 // device pixels per layout unit
    // Looks up an inline picture; false leaves the sprite tag out (nothing drawn, one character).
    std::function<bool(const TextSpriteRef&, TextSpriteMetrics&)> spriteLookup;
};

class TextLayout {
public:
    static TextInfo Layout(std::string_view text, const TextLayoutSettings& settings);
    // Width without wrapping and height when wrapped at the settings' width.
    static Vector2 PreferredSize(std::string_view text, const TextLayoutSettings& settings);
};

}  // namespace engine
