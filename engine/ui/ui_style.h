// The interface's visual language in one place: paper white, ink black, one warm orange
// accent for what can be used, red only for errors; flat rounded panels on an 8-unit grid
// at the 1920 × 1080 reference, with a soft shadow; touch targets of at least 88 units and
// text of at least 28. The sprites (rounded rectangles, shadows, circles, a check mark) are
// drawn here in code, anti-aliased, so every control shares them.
// Depends on the render module's sprites and textures.
#pragma once

#include <memory>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/sprite.h"

namespace engine {

struct UIStyle {
    static constexpr Color PAPER{235 / 255.0f, 235 / 255.0f, 235 / 255.0f, 1};
    static constexpr Color INK{0.067f, 0.067f, 0.067f, 1};
    static constexpr Color ACCENT{0.949f, 0.541f, 0.165f, 1};       // warm orange
    static constexpr Color ACCENT_DARK{0.800f, 0.420f, 0.090f, 1};
    static constexpr Color ERROR_RED{0.851f, 0.188f, 0.145f, 1};
    static constexpr Color SURFACE{1, 1, 1, 1};                      // fields and tracks on paper
    static constexpr Color MUTED{0.55f, 0.55f, 0.55f, 1};
    static constexpr Color SHADOW{0, 0, 0, 0.22f};

    static constexpr float GRID = 8;
    static constexpr float TOUCH_TARGET = 88;
    static constexpr float MIN_TEXT = 28;
    static constexpr float BODY_TEXT = 36;
    static constexpr float TITLE_TEXT = 48;
    static constexpr float CORNER_RADIUS = 16;

    // A white rounded rectangle whose corners are `radius` pixels; slice it with a border
    // of `radius` on every side.
    static std::shared_ptr<Sprite> RoundedRect(int radius);
    // A soft shadow of a rounded rectangle: the same corner plus `blur` pixels of falloff;
    // border radius + blur.
    static std::shared_ptr<Sprite> SoftShadow(int radius, int blur);
    // A white disc.
    static std::shared_ptr<Sprite> Circle(int diameter);
    // A check mark drawn with a line of `weight` pixels in a square of `size`.
    static std::shared_ptr<Sprite> CheckMark(int size, float weight);
    // Dark mode swaps paper and ink.
    static Color Paper(bool dark) { return dark ? INK : PAPER; }
    static Color Ink(bool dark) { return dark ? PAPER : INK; }
};

}  // namespace engine
