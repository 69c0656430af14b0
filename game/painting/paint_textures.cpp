// PaintTextures: the built-in brush tips and fill patterns, drawn pixel by pixel.
#include "game/painting/paint_textures.h"

#include <algorithm>
#include <cmath>

#include "game/painting/drawing_util.h"

namespace game {

namespace {
// Ink and gap share the same white, so alpha alone tells them apart.
constexpr engine::Color32 INK{255, 255, 255, 255};
constexpr engine::Color32 GAP{255, 255, 255, 0};

// Asks inkAt(x, y) once for each canvas pixel and stores the answers row by row, so pixel (3, 2)
// lands at index 3 + 2 * n. The pattern functions below supply only that test.
template <class InkAt>
engine::Texture2DPtr Pattern(const char* name, InkAt inkAt) {
    const int n = DrawingUtil::CANVAS_SIZE;
    engine::Texture2DPtr tex = DrawingUtil::NewTex();
    tex->name = name;
    std::span<engine::Color32> px = tex->MutablePixels32();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) px[static_cast<size_t>(x + n * y)] = inkAt(x, y) ? INK : GAP;
    tex->Apply();
    return tex;
}
}  // namespace

engine::Texture2DPtr PaintTextures::RoundTip(int size, float hardness) {
    size = std::max(size, 2);
    hardness = std::clamp(hardness, 0.0f, 1.0f);
    engine::Texture2DPtr tex = engine::Texture2D::Create(size, size);
    tex->name = hardness >= 1.0f ? "Brush Hard" : "Brush Soft";
    const float radius = size * 0.5f;
    const float inner = radius * hardness;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from the pixel's centre, which keeps the tip symmetric: at size 64 the
            // first and last columns lie at -31.5 and +31.5.
            const float dx = x + 0.5f - radius, dy = y + 0.5f - radius;
            const float d = std::sqrt(dx * dx + dy * dy);
            float a;
            if (d <= inner) a = 1.0f;
            else if (d >= radius) a = 0.0f;
            else {
                // Smoothstep from the solid core to the rim: no visible ring at the edge.
                const float t = (radius - d) / std::max(radius - inner, 1e-3f);
                // With size 64 and hardness 0.35 the solid core reaches 11.2 and the rim is at 32.
                // A pixel 21.6 from the centre gets t = 0.5 and so half coverage.
                a = t * t * (3 - 2 * t);
            }
            // A hard tip still gets one pixel of coverage falloff so its rim is not jagged.
            if (hardness >= 1.0f) a = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            tex->SetPixel32(x, y, engine::Color32(255, 255, 255, static_cast<uint8_t>(std::lround(a * 255))));
        }
    tex->filterMode = engine::FilterMode::Bilinear;
    tex->Apply();
    return tex;
}

std::vector<engine::Texture2DPtr> PaintTextures::DefaultBrushTextures() {
    return {RoundTip(TIP_SIZE, 1.0f), RoundTip(TIP_SIZE, 0.35f)};
}

std::vector<engine::Texture2DPtr> PaintTextures::DefaultFillPatterns() {
    return {nullptr, Stripes(16, 6), Dots(16, 4), Checks(16), Hatching(12, 3)};
}

engine::Texture2DPtr PaintTextures::Stripes(int period, int inkWidth) {
    period = std::max(period, 1);
    // With period 16 and ink width 6, rows 0 to 5 are ink, 6 to 15 are gap, and row 16 starts the
    // next stripe. Raising the period to at least 1 keeps the remainder from dividing by zero.
    return Pattern("Pattern Stripes", [=](int, int y) { return y % period < inkWidth; });
}

engine::Texture2DPtr PaintTextures::Dots(int period, int radius) {
    period = std::max(period, 1);
    return Pattern("Pattern Dots", [=](int x, int y) {
        // Offsets are taken from the middle of each tile. With period 16 and radius 4, the dot's
        // middle row is inked from 4 to 12 within its tile.
        const int dx = x % period - period / 2, dy = y % period - period / 2;
        return dx * dx + dy * dy <= radius * radius;
    });
}

engine::Texture2DPtr PaintTextures::Checks(int cell) {
    cell = std::max(cell, 1);
    // With cell 16, pixel (20, 5) gives 1 + 0, which is odd and a gap, while (20, 20) gives 1 + 1
    // and is ink.
    return Pattern("Pattern Checks", [=](int x, int y) { return (x / cell + y / cell) % 2 == 0; });
}

engine::Texture2DPtr PaintTextures::Hatching(int period, int inkWidth) {
    period = std::max(period, 1);
    // Pixels with equal x + y share a result, so each row repeats the one before it shifted by one
    // pixel, which makes the lines diagonal.
    return Pattern("Pattern Hatching", [=](int x, int y) { return (x + y) % period < inkWidth; });
}

}  // namespace game
