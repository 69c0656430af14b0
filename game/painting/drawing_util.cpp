// The bucket tool's pixel fills. See drawing_util.h.
#include "game/painting/drawing_util.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/math/mathf.h"

namespace game {

using engine::Color;
using engine::Color32;
using engine::RectInt;

namespace {

constexpr int SIZE = DrawingUtil::CANVAS_SIZE;
constexpr size_t PIXEL_COUNT = static_cast<size_t>(SIZE) * SIZE;

inline bool SameRgb(Color32 a, Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

inline bool Matches(const Color32* pixels, int x, int y, Color32 target) {
    return SameRgb(pixels[x + SIZE * y], target);
}

// A pattern of the wrong size cannot be indexed like the canvas: it counts as none.
inline std::span<const Color32> UsablePattern(std::span<const Color32> pattern) {
    return pattern.size() == PIXEL_COUNT ? pattern : std::span<const Color32>{};
}

// The bounds of the pixels a fill wrote, grown one pixel at a time.
struct DirtyBounds {
    int minX = SIZE, minY = SIZE, maxX = -1, maxY = -1;
    void Add(int x, int y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    RectInt Rect() const {
        if (maxX < 0) return {};
        return {minX, minY, maxX - minX + 1, maxY - minY + 1};
    }
};

}  // namespace

Color32 DrawingUtil::ToColor32(Color color) {
    auto q = [](float v) { return static_cast<uint8_t>(engine::Mathf::RoundHalfEven(engine::Mathf::Clamp01(v) * 255.0f)); };
    return {q(color.r), q(color.g), q(color.b), q(color.a)};
}

bool DrawingUtil::ColorsEqual(int x, int y, std::span<const Color32> pixels, Color32 targetColor) {
    return SameRgb(pixels[static_cast<size_t>(x) + static_cast<size_t>(SIZE) * static_cast<size_t>(y)], targetColor);
}

bool DrawingUtil::ColorsEqual(Color color1, Color32 targetColor) { return SameRgb(ToColor32(color1), targetColor); }

void DrawingUtil::SetPixel(int x, int y, std::span<Color32> pixels, std::span<Color32> tempPixels, Color32 endColor,
                           std::span<const Color32> patternTexPixels, bool invertPattern) {
    const size_t i = static_cast<size_t>(x) + static_cast<size_t>(SIZE) * static_cast<size_t>(y);
    tempPixels[i] = endColor;
    if (patternTexPixels.empty() || (patternTexPixels[i].a != 0) != invertPattern) pixels[i] = endColor;
}

RectInt DrawingUtil::GlobalFill(std::span<Color32> pixels, Color32 targetColor, Color32 replacementColor,
                                std::span<const Color32> patternTexPixels, bool invertPattern) {
    if (SameRgb(targetColor, replacementColor) || pixels.size() != PIXEL_COUNT) return {};
    const std::span<const Color32> pattern = UsablePattern(patternTexPixels);
    std::vector<Color32> scratch(PIXEL_COUNT);
    DirtyBounds dirty;
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            if (!Matches(pixels.data(), x, y, targetColor)) continue;
            SetPixel(x, y, pixels, scratch, replacementColor, pattern, invertPattern);
            dirty.Add(x, y);
        }
    }
    return dirty.Rect();
}

RectInt DrawingUtil::FloodFill(XY startCoord, std::span<Color32> pixels, Color32 targetColor,
                               Color32 replacementColor, std::span<const Color32> patternTexPixels,
                               bool invertPattern) {
    if (SameRgb(targetColor, replacementColor) || pixels.size() != PIXEL_COUNT) return {};
    if (startCoord.x < 0 || startCoord.x >= SIZE || startCoord.y < 0 || startCoord.y >= SIZE) return {};
    // The region is the one holding the start pixel: a start of another colour fills nothing.
    if (!Matches(pixels.data(), startCoord.x, startCoord.y, targetColor)) return {};
    const std::span<const Color32> pattern = UsablePattern(patternTexPixels);

    // Visited pixels take the replacement colour in the working copy at once, so they
    // stop matching and no pixel is scanned twice, whatever the pattern lets through.
    std::vector<Color32> working(pixels.begin(), pixels.end());
    const Color32* work = working.data();
    std::vector<XY> stack;
    stack.reserve(256);
    stack.push_back(startCoord);
    DirtyBounds dirty;
    while (!stack.empty()) {
        const XY p = stack.back();
        stack.pop_back();
        const int x = p.x;
        int y = p.y;
        while (y >= 0 && Matches(work, x, y, targetColor)) --y;
        ++y;
        if (y > SIZE - 1) continue;
        bool spanLeft = false;
        bool spanRight = false;
        const int runStart = y;
        while (y < SIZE && Matches(work, x, y, targetColor)) {
            SetPixel(x, y, pixels, working, replacementColor, pattern, invertPattern);
            if (!spanLeft && x >= 1 && Matches(work, x - 1, y, targetColor)) {
                stack.push_back({x - 1, y});
                spanLeft = true;
            } else if (spanLeft) {
                spanLeft = x - 1 != 0 && Matches(work, x - 1, y, targetColor);
            }
            if (!spanRight && x <= SIZE - 2 && Matches(work, x + 1, y, targetColor)) {
                stack.push_back({x + 1, y});
                spanRight = true;
            } else if (x <= SIZE - 2 && spanRight) {
                spanRight = Matches(work, x + 1, y, targetColor);
            }
            ++y;
        }
        if (y > runStart) {
            dirty.Add(x, runStart);
            dirty.Add(x, y - 1);
        }
    }
    return dirty.Rect();
}

}  // namespace game
