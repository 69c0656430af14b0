// InkSketch: a square picture drawn in strokes and paper fills, for the museum's line art
// made in code (busts, wall decorations, the characters). Every stroke is antialiased by
// its distance to the pixel centre, and a paper fill laid later covers the ink beneath
// it, so shapes stack front to back like cut paper. Coordinates run 0..1 across the
// picture, y up. Depends on the engine's textures, sprites and house colours only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_style.h"

namespace game {

class InkSketch {
public:
    explicit InkSketch(int pixels) : n(pixels), ink(static_cast<size_t>(pixels) * pixels), fill(ink.size()) {}

    // Coordinates are 0..1 across the picture, y up; widths in the same units.
    void Line(float ax, float ay, float bx, float by, float width) {
        Cover(
            ax, ay, bx, by, width, [&](float px, float py) { return SegmentDistance(px, py, ax, ay, bx, by); }, 0);
    }
    void Ellipse(float cx, float cy, float rx, float ry, float width, bool paper) {
        auto d = [=](float px, float py) { return EllipseDistance(px - cx, py - cy, rx, ry); };
        if (paper)
            Cover(
                cx - rx, cy - ry, cx + rx, cy + ry, 0, [&](float px, float py) { return d(px, py); }, 1);
        Cover(
            cx - rx, cy - ry, cx + rx, cy + ry, width, [&](float px, float py) { return std::fabs(d(px, py)); }, 0);
    }
    void Rect(float x0, float y0, float x1, float y1, float width, bool paper) {
        auto d = [=](float px, float py) {
            float dx = std::max(x0 - px, px - x1), dy = std::max(y0 - py, py - y1);
            return std::max(dx, dy);
        };
        if (paper) Cover(x0, y0, x1, y1, 0, d, 1);
        Cover(
            x0, y0, x1, y1, width, [&](float px, float py) { return std::fabs(d(px, py)); }, 0);
    }
    void Dot(float cx, float cy, float r) { Ellipse(cx, cy, r * 0.5f, r * 0.5f, r, false); }
    // A closed outline through `points` in order; with `paper` its inside is filled too.
    void Polygon(const std::vector<engine::Vector2>& points, float width, bool paper) {
        if (points.size() < 3) return;
        float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
        for (const engine::Vector2& p : points) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        auto d = [&](float px, float py) {
            float best = 1e9f;
            bool inside = false;
            for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                const engine::Vector2 a = points[j], b = points[i];
                best = std::min(best, SegmentDistance(px, py, a.x, a.y, b.x, b.y));
                if ((a.y > py) != (b.y > py) && px < a.x + (b.x - a.x) * (py - a.y) / (b.y - a.y)) inside = !inside;
            }
            return inside ? -best : best;
        };
        if (paper) Cover(x0, y0, x1, y1, 0, d, 1);
        Cover(
            x0, y0, x1, y1, width, [&](float px, float py) { return std::fabs(d(px, py)); }, 0);
    }

    std::shared_ptr<engine::Sprite> ToSprite(float pixelsPerUnit, engine::Color inkTint = engine::UIStyle::INK) const {
        return engine::Sprite::Create(ToTexture(inkTint), pixelsPerUnit);
    }
    // The drawing as a texture: ink over paper where both were laid, transparent elsewhere.
    std::shared_ptr<engine::Texture2D> ToTexture(engine::Color inkTint = engine::UIStyle::INK) const {
        auto tex = engine::Texture2D::Create(n, n);
        std::vector<engine::Color32> px(ink.size());
        const engine::Color32 inkColor = engine::Color32::FromColor(inkTint);
        const engine::Color32 paperColor = engine::Color32::FromColor(engine::UIStyle::PAPER);
        for (size_t i = 0; i < px.size(); ++i) {
            float a = std::max(ink[i], fill[i]);
            float t = a > 0 ? ink[i] / a : 0;  // ink over paper
            auto mix = [&](uint8_t p, uint8_t k) { return static_cast<uint8_t>(std::lround(p + (k - p) * t)); };
            px[i] = engine::Color32(mix(paperColor.r, inkColor.r), mix(paperColor.g, inkColor.g), mix(paperColor.b, inkColor.b),
                            static_cast<uint8_t>(std::lround(255 * a)));
        }
        tex->SetPixels32(px);
        tex->Apply();
        return tex;
    }

private:
    static float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
        float vx = bx - ax, vy = by - ay;
        float len2 = vx * vx + vy * vy;
        float t = len2 > 0 ? std::clamp(((px - ax) * vx + (py - ay) * vy) / len2, 0.0f, 1.0f) : 0.0f;
        float dx = px - (ax + t * vx), dy = py - (ay + t * vy);
        return std::sqrt(dx * dx + dy * dy);
    }
    // Approximate signed distance to an ellipse (exact for circles), negative inside.
    static float EllipseDistance(float x, float y, float rx, float ry) {
        float k = std::sqrt((x * x) / (rx * rx) + (y * y) / (ry * ry));
        float gx = x / (rx * rx), gy = y / (ry * ry);
        float g = std::sqrt(gx * gx + gy * gy);
        return g > 1e-6f ? (k - 1) * k / g : -std::min(rx, ry);
    }
    // Applies a stroke of half-width width/2 (or, for a fill, the inside where the
    // distance is negative) over the box around the shape.
    template <class Distance>
    void Cover(float x0, float y0, float x1, float y1, float width, Distance distance, int layer) {
        const float margin = width + 2.0f / static_cast<float>(n);
        int ix0 = std::max(0, static_cast<int>((std::min(x0, x1) - margin) * n));
        int ix1 = std::min(n - 1, static_cast<int>((std::max(x0, x1) + margin) * n) + 1);
        int iy0 = std::max(0, static_cast<int>((std::min(y0, y1) - margin) * n));
        int iy1 = std::min(n - 1, static_cast<int>((std::max(y0, y1) + margin) * n) + 1);
        const float pixel = 1.0f / static_cast<float>(n);
        for (int y = iy0; y <= iy1; ++y)
            for (int x = ix0; x <= ix1; ++x) {
                float d = distance((static_cast<float>(x) + 0.5f) * pixel, (static_cast<float>(y) + 0.5f) * pixel);
                float c = std::clamp(0.5f - (d - width * 0.5f) / pixel, 0.0f, 1.0f);
                if (c <= 0) continue;
                size_t i = static_cast<size_t>(y) * n + x;
                if (layer == 1) {
                    fill[i] = std::max(fill[i], c);
                    ink[i] *= 1 - c;  // paper laid on top hides what was drawn before
                } else {
                    ink[i] = std::max(ink[i], c);
                }
            }
    }

    int n;
    std::vector<float> ink, fill;
};

}  // namespace game
