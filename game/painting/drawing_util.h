// The bucket tool's pixel fills over a canvas's 8-bit RGBA pixels (row 0 at the bottom,
// index x + width * y): the connected-region flood fill, the fill of every pixel of one
// colour, and the ink rule of fill patterns. Two pixels are the same colour when their
// red, green and blue bytes match; alpha never takes part. Pure CPU work on pixel spans:
// must not depend on textures, scene objects or the painting session.
#pragma once

#include <span>

#include "engine/math/color.h"
#include "engine/render/rect.h"

namespace game {

class DrawingUtil {
public:
    // The size of every canvas and pattern the fills work on.
    static constexpr int CANVAS_SIZE = 512;

    // A pixel coordinate on the flood fill's stack.
    struct XY {
        int x = 0;
        int y = 0;
        constexpr bool operator==(const XY&) const = default;
    };

    // `color` as 8-bit channels: each clamped to 0..1, times 255, rounded to the nearest
    // whole number with halves to even, alpha included.
    static engine::Color32 ToColor32(engine::Color color);

    // The pixel at (x, y) has the red, green and blue bytes of `targetColor`.
    static bool ColorsEqual(int x, int y, std::span<const engine::Color32> pixels, engine::Color32 targetColor);
    // `color1`, converted to 8-bit channels, has the red, green and blue bytes of `targetColor`.
    static bool ColorsEqual(engine::Color color1, engine::Color32 targetColor);

    // Always writes `endColor` into `tempPixels`; writes it into `pixels` only where the
    // pattern lets it through: no pattern (an empty span), or a pattern pixel whose ink
    // state (alpha not 0) differs from `invertPattern`.
    static void SetPixel(int x, int y, std::span<engine::Color32> pixels, std::span<engine::Color32> tempPixels,
                         engine::Color32 endColor, std::span<const engine::Color32> patternTexPixels,
                         bool invertPattern);

    // Recolours every pixel of `targetColor` (through the pattern). Returns the smallest
    // rectangle holding every pixel it tested positive (empty when none or when target and
    // replacement share their colour bytes), so a caller can upload only that block.
    static engine::RectInt GlobalFill(std::span<engine::Color32> pixels, engine::Color32 targetColor,
                                      engine::Color32 replacementColor,
                                      std::span<const engine::Color32> patternTexPixels, bool invertPattern);

    // Recolours the 4-connected region of `targetColor` that holds `startCoord` (through
    // the pattern), with an explicit stack and column scans. Returns the rectangle around
    // the region, empty when nothing was filled.
    static engine::RectInt FloodFill(XY startCoord, std::span<engine::Color32> pixels, engine::Color32 targetColor,
                                     engine::Color32 replacementColor,
                                     std::span<const engine::Color32> patternTexPixels, bool invertPattern);
};

}  // namespace game
