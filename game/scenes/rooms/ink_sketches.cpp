// Line drawings rasterised by distance: every stroke is antialiased by its distance to
// the pixel centre, and a paper fill laid later covers the ink beneath it, so shapes can
// be stacked front to back like cut paper.
#include "game/scenes/rooms/ink_sketches.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/math/color.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_style.h"

namespace game {

namespace {

using engine::Color32;

class Sketch {
public:
    explicit Sketch(int pixels) : n(pixels), ink(static_cast<size_t>(pixels) * pixels), fill(ink.size()) {}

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

    std::shared_ptr<engine::Sprite> ToSprite(float pixelsPerUnit, engine::Color inkTint = engine::UIStyle::INK) const {
        auto tex = engine::Texture2D::Create(n, n);
        std::vector<Color32> px(ink.size());
        const Color32 inkColor = Color32::FromColor(inkTint);
        const Color32 paperColor = Color32::FromColor(engine::UIStyle::PAPER);
        for (size_t i = 0; i < px.size(); ++i) {
            float a = std::max(ink[i], fill[i]);
            float t = a > 0 ? ink[i] / a : 0;  // ink over paper
            auto mix = [&](uint8_t p, uint8_t k) { return static_cast<uint8_t>(std::lround(p + (k - p) * t)); };
            px[i] = Color32(mix(paperColor.r, inkColor.r), mix(paperColor.g, inkColor.g), mix(paperColor.b, inkColor.b),
                            static_cast<uint8_t>(std::lround(255 * a)));
        }
        tex->SetPixels32(px);
        tex->Apply();
        return engine::Sprite::Create(tex, pixelsPerUnit);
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

constexpr float W = 0.018f;  // the bust pictures' line width

void Bust(Sketch& s, int variant) {
    const float headRx = 0.15f + 0.015f * static_cast<float>(variant % 3);
    const float headRy = 0.2f + 0.012f * static_cast<float>((variant + 1) % 3);
    const float headY = 0.6f;
    // Shoulders, neck and head, back to front.
    s.Ellipse(0.5f, 0.12f, 0.34f, 0.2f, W, true);
    s.Rect(0.05f, 0.0f, 0.95f, 0.06f, W, true);  // the cut of the bust
    s.Rect(0.43f, 0.26f, 0.57f, 0.44f, W, true);
    s.Ellipse(0.5f, headY, headRx, headRy, W, true);
    // Face: brows, closed eyes, nose and mouth.
    const float eyeY = headY + 0.02f;
    s.Line(0.43f, eyeY, 0.47f, eyeY - 0.008f, W * 0.7f);
    s.Line(0.53f, eyeY - 0.008f, 0.57f, eyeY, W * 0.7f);
    s.Line(0.5f, eyeY - 0.01f, 0.49f, eyeY - 0.075f, W * 0.7f);
    s.Line(0.49f, eyeY - 0.075f, 0.515f, eyeY - 0.08f, W * 0.7f);
    s.Line(0.47f, eyeY - 0.13f, 0.53f, eyeY - 0.13f, W * 0.7f);
    const float top = headY + headRy;
    switch (variant) {
        case 0:  // curls
            for (int i = 0; i < 7; ++i) {
                float a = std::numbers::pi_v<float> * (0.1f + 0.8f * static_cast<float>(i) / 6.0f);
                s.Ellipse(0.5f + std::cos(a) * headRx, headY + std::sin(a) * headRy, 0.035f, 0.035f, W * 0.8f, true);
            }
            break;
        case 1:  // a beard
            s.Ellipse(0.5f, headY - headRy * 0.7f, headRx * 0.75f, 0.09f, W, true);
            s.Line(0.47f, eyeY - 0.13f, 0.53f, eyeY - 0.13f, W * 0.7f);
            for (float x : {0.44f, 0.5f, 0.56f}) s.Line(x, headY - headRy * 0.55f, x, headY - headRy * 0.95f, W * 0.5f);
            break;
        case 2:  // a bun
            s.Ellipse(0.5f, top + 0.04f, 0.07f, 0.055f, W, true);
            s.Line(0.38f, headY + 0.08f, 0.62f, headY + 0.08f, W * 0.6f);
            break;
        case 3:  // a laurel wreath
            for (int side = -1; side <= 1; side += 2)
                for (int i = 0; i < 4; ++i) {
                    float y = headY + 0.02f + 0.05f * static_cast<float>(i);
                    float x = 0.5f + static_cast<float>(side) * (headRx + 0.005f - 0.02f * static_cast<float>(i));
                    s.Ellipse(x, y, 0.022f, 0.012f, W * 0.6f, true);
                }
            break;
        case 4:  // a tall hat
            s.Rect(0.38f, top - 0.03f, 0.62f, top + 0.14f, W, true);
            s.Rect(0.32f, top - 0.04f, 0.68f, top - 0.01f, W, true);
            break;
        default:  // parted hair and a collar
            s.Line(0.5f, top, 0.42f, headY + 0.08f, W * 0.8f);
            s.Line(0.5f, top, 0.58f, headY + 0.08f, W * 0.8f);
            s.Line(0.38f, 0.28f, 0.5f, 0.2f, W);
            s.Line(0.62f, 0.28f, 0.5f, 0.2f, W);
            break;
    }
}

constexpr float D = 0.035f;  // the decorations' line width

void Decoration(Sketch& s, int variant) {
    const float pi = std::numbers::pi_v<float>;
    switch (variant) {
        case 0:  // a five-pointed star
            for (int i = 0; i < 5; ++i) {
                float a = pi / 2 + 2 * pi * static_cast<float>(i) / 5,
                      b = pi / 2 + 2 * pi * static_cast<float>(i + 2) / 5;
                s.Line(0.5f + 0.4f * std::cos(a), 0.5f + 0.4f * std::sin(a), 0.5f + 0.4f * std::cos(b),
                       0.5f + 0.4f * std::sin(b), D);
            }
            break;
        case 1:  // a potted plant
            s.Rect(0.35f, 0.08f, 0.65f, 0.3f, D, false);
            s.Line(0.5f, 0.3f, 0.5f, 0.8f, D);
            for (int i = 0; i < 3; ++i) {
                float y = 0.45f + 0.14f * static_cast<float>(i);
                s.Ellipse(0.4f, y, 0.1f, 0.045f, D * 0.8f, false);
                s.Ellipse(0.6f, y + 0.06f, 0.1f, 0.045f, D * 0.8f, false);
            }
            break;
        case 2:  // a little empty frame
            s.Rect(0.18f, 0.2f, 0.82f, 0.8f, D, false);
            s.Rect(0.28f, 0.3f, 0.72f, 0.7f, D * 0.6f, false);
            break;
        case 3:  // a spiral
            for (int i = 0; i < 48; ++i) {
                float t0 = static_cast<float>(i) / 48, t1 = static_cast<float>(i + 1) / 48;
                float r0 = 0.05f + 0.35f * t0, r1 = 0.05f + 0.35f * t1;
                s.Line(0.5f + r0 * std::cos(t0 * 5 * pi), 0.5f + r0 * std::sin(t0 * 5 * pi),
                       0.5f + r1 * std::cos(t1 * 5 * pi), 0.5f + r1 * std::sin(t1 * 5 * pi), D * 0.8f);
            }
            break;
        case 4:  // a sun
            s.Ellipse(0.5f, 0.5f, 0.18f, 0.18f, D, false);
            for (int i = 0; i < 8; ++i) {
                float a = 2 * pi * static_cast<float>(i) / 8;
                s.Line(0.5f + 0.26f * std::cos(a), 0.5f + 0.26f * std::sin(a), 0.5f + 0.4f * std::cos(a),
                       0.5f + 0.4f * std::sin(a), D);
            }
            break;
        default:  // a wave
            for (int i = 0; i < 24; ++i) {
                float x0 = 0.1f + 0.8f * static_cast<float>(i) / 24, x1 = 0.1f + 0.8f * static_cast<float>(i + 1) / 24;
                s.Line(x0, 0.5f + 0.15f * std::sin(x0 * 4 * pi), x1, 0.5f + 0.15f * std::sin(x1 * 4 * pi), D);
            }
            s.Dot(0.5f, 0.2f, 0.05f);
            break;
    }
}

}  // namespace

std::vector<std::shared_ptr<engine::Sprite>> InkSketches::Busts() {
    std::vector<std::shared_ptr<engine::Sprite>> out;
    for (int v = 0; v < 6; ++v) {
        Sketch s(BUST_PIXELS);
        Bust(s, v);
        out.push_back(s.ToSprite(BUST_PIXELS_PER_UNIT));
    }
    return out;
}

std::vector<std::shared_ptr<engine::Sprite>> InkSketches::Decorations() {
    std::vector<std::shared_ptr<engine::Sprite>> out;
    for (int v = 0; v < 6; ++v) {
        Sketch s(DECORATION_PIXELS);
        Decoration(s, v);
        out.push_back(s.ToSprite(DECORATION_PIXELS_PER_UNIT, engine::Color::White()));
    }
    return out;
}

}  // namespace game
