// Procedural interface sprites, cached by their parameters.
#include "engine/ui/ui_style.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace engine {

namespace {

using Key = std::tuple<int, int, int, float>;

// Looks the key up first and runs `coverage` only on a miss. The size is not part of the key, so
// it must follow from the key's values; the first value tells the four shapes apart. Callers with
// equal keys share one sprite, so a change made to it shows everywhere it is used.
std::shared_ptr<Sprite> Cached(Key key, int w, int h, const std::function<float(float, float)>& coverage) {
    static std::map<Key, std::shared_ptr<Sprite>> cache;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto tex = Texture2D::Create(w, h);
    tex->name = "UI sprite";
    tex->filterMode = FilterMode::Bilinear;
    std::span<Color32> px = tex->MutablePixels32();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // 4 × 4 supersampling keeps edges smooth at any scale.
            float a = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) a += coverage(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
            a /= 16;
            // The pixel is white even where it is clear, so bilinear filtering brings no dark
            // fringe to the edge. With 8 of 16 samples inside, a is 0.5 and alpha is 128.
            px[static_cast<size_t>(y) * w + x] = Color32(255, 255, 255, static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255)));
        }
    tex->Apply();
    auto sprite = Sprite::Create(tex, Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), {0.5f, 0.5f}, 100);
    sprite->name = "UI sprite";
    cache[key] = sprite;
    return sprite;
}

// Signed distance to a rounded box centred at (cx, cy) with half size (hx, hy).
float RoundedBoxDistance(float px, float py, float cx, float cy, float hx, float hy, float r) {
    // Measures from an inner box shrunk by r, then takes r off again, which rounds the corners.
    // For a half size of 17 and r of 16, the centre gives -1 - 16 = -17, that is, 17 pixels inside
    // the edge.
    float qx = std::fabs(px - cx) - (hx - r), qy = std::fabs(py - cy) - (hy - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

}  // namespace

std::shared_ptr<Sprite> UIStyle::RoundedRect(int radius) {
    radius = std::max(1, radius);
    // The two extra pixels are the middle that stretches when the sprite is sliced: radius 16
    // gives 34 pixels, 16 + 2 + 16.
    int size = radius * 2 + 2;
    float r = static_cast<float>(radius);
    return Cached({0, radius, 0, 0}, size, size, [=](float x, float y) {
        return RoundedBoxDistance(x, y, size * 0.5f, size * 0.5f, size * 0.5f, size * 0.5f, r) <= 0 ? 1.0f : 0.0f;
    });
}

std::shared_ptr<Sprite> UIStyle::SoftShadow(int radius, int blur) {
    radius = std::max(1, radius);
    blur = std::max(1, blur);
    int size = (radius + blur) * 2 + 2;
    float r = static_cast<float>(radius), b = static_cast<float>(blur);
    return Cached({1, radius, blur, 0}, size, size, [=](float x, float y) {
        float d = RoundedBoxDistance(x, y, size * 0.5f, size * 0.5f, size * 0.5f - b, size * 0.5f - b, r);
        // Full strength lasts until 0.3 of the blur inside the edge, and the shadow ends 0.7 of it
        // outside. With a blur of 10 that is 3 pixels in and 7 out, so it fades away before the
        // sprite's border.
        float t = std::clamp(1 - (d + b * 0.3f) / b, 0.0f, 1.0f);
        return t * t * (3 - 2 * t);
    });
}

std::shared_ptr<Sprite> UIStyle::Circle(int diameter) {
    diameter = std::max(2, diameter);
    float c = diameter * 0.5f;
    return Cached({2, diameter, 0, 0}, diameter, diameter, [=](float x, float y) {
        float dx = x - c, dy = y - c;
        return dx * dx + dy * dy <= c * c ? 1.0f : 0.0f;
    });
}

std::shared_ptr<Sprite> UIStyle::CheckMark(int size, float weight) {
    size = std::max(8, size);
    // Two strokes: from (0.2, 0.5) down to (0.42, 0.28), then up to (0.8, 0.72).
    auto seg = [](float px, float py, float ax, float ay, float bx, float by) {
        float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
        // Clamping t keeps the nearest point on the stroke itself, which gives it round ends.
        float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
        float dx = wx - vx * t, dy = wy - vy * t;
        return std::sqrt(dx * dx + dy * dy);
    };
    float s = static_cast<float>(size);
    return Cached({3, size, 0, weight}, size, size, [=](float x, float y) {
        // The smaller distance joins the strokes into one shape, with no double coverage where
        // they meet.
        float d = std::min(seg(x, y, 0.2f * s, 0.5f * s, 0.42f * s, 0.28f * s), seg(x, y, 0.42f * s, 0.28f * s, 0.8f * s, 0.72f * s));
        return d <= weight * 0.5f ? 1.0f : 0.0f;
    });
}

}  // namespace engine
