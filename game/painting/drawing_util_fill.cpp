// The bucket tool's pixel fills over canvas pixels: the flood fill of one 4-connected region,
// the fill of every pixel of a colour, and the pattern's ink rule. Pure CPU work on pixel
// spans: nothing here touches textures, scene objects or the painting session.
#include "game/painting/drawing_util.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The colour bytes of a pixel as one word, alpha masked off, for the fills' inner loops.
inline uint32_t RgbKey(Color32 c) {
    uint32_t word;
    std::memcpy(&word, &c, sizeof word);
    Color32 mask{255, 255, 255, 0};
    uint32_t maskWord;
    std::memcpy(&maskWord, &mask, sizeof maskWord);
    return word & maskWord;
}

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
    const Color32* ink = pattern.empty() ? nullptr : pattern.data();
    // Every pixel is tested before it can be written, so no scratch copy is needed to keep
    // the writes from changing a later test.
    const uint32_t target = RgbKey(targetColor);
    Color32* px = pixels.data();
    DirtyBounds dirty;
    for (int y = 0; y < SIZE; ++y) {
        Color32* row = px + static_cast<size_t>(SIZE) * static_cast<size_t>(y);
        const Color32* inkRow = ink ? ink + static_cast<size_t>(SIZE) * static_cast<size_t>(y) : nullptr;
        int first = -1, last = -1;
        for (int x = 0; x < SIZE; ++x) {
            if (RgbKey(row[x]) != target) continue;
            if (!inkRow || (inkRow[x].a != 0) != invertPattern) row[x] = replacementColor;
            if (first < 0) first = x;
            last = x;
        }
        if (first >= 0) {
            dirty.Add(first, y);
            dirty.Add(last, y);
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
    const Color32* ink = pattern.empty() ? nullptr : pattern.data();
    const uint32_t target = RgbKey(targetColor);

    // The working copy keeps only what the scan asks of a pixel, whether it still has the
    // target colour: a byte per pixel, a quarter of the memory a copy of the pixels would
    // walk through in the column scans. A visited pixel is cleared at once, so it stops
    // matching and is never scanned twice, whatever the pattern lets through.
    std::vector<uint8_t> working(PIXEL_COUNT);
    Color32* px = pixels.data();
    for (size_t k = 0; k < PIXEL_COUNT; ++k) working[k] = RgbKey(px[k]) == target;
    uint8_t* work = working.data();
    auto match = [work](size_t i) { return work[i] != 0; };
    std::vector<XY> stack;
    stack.reserve(256);
    stack.push_back(startCoord);
    DirtyBounds dirty;
    while (!stack.empty()) {
        const XY p = stack.back();
        stack.pop_back();
        const int x = p.x;
        int y = p.y;
        // The scan runs up a column; i is the index of (x, y).
        size_t i = static_cast<size_t>(x) + static_cast<size_t>(SIZE) * static_cast<size_t>(y);
        while (y >= 0 && match(i)) {
            --y;
            i -= SIZE;
        }
        ++y;
        i += SIZE;
        if (y > SIZE - 1) continue;
        bool spanLeft = false;
        bool spanRight = false;
        const int runStart = y;
        const bool hasLeft = x >= 1, hasRight = x <= SIZE - 2;
        while (y < SIZE && match(i)) {
            work[i] = 0;
            if (!ink || (ink[i].a != 0) != invertPattern) px[i] = replacementColor;
            if (!spanLeft && hasLeft && match(i - 1)) {
                stack.push_back({x - 1, y});
                spanLeft = true;
            } else if (spanLeft) {
                spanLeft = x - 1 != 0 && match(i - 1);
            }
            if (!spanRight && hasRight && match(i + 1)) {
                stack.push_back({x + 1, y});
                spanRight = true;
            } else if (hasRight && spanRight) {
                spanRight = match(i + 1);
            }
            ++y;
            i += SIZE;
        }
        if (y > runStart) {
            dirty.Add(x, runStart);
            dirty.Add(x, y - 1);
        }
    }
    return dirty.Rect();
}

}  // namespace game
