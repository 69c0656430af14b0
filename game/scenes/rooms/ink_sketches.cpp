// The busts and decorations, drawn stroke by stroke with InkSketch (ink_sketch.h).
#include "game/scenes/rooms/ink_sketches.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/math/color.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_style.h"
#include "game/scenes/rooms/ink_sketch.h"

namespace game {

namespace {

using Sketch = InkSketch;

// Draws six bust pictures and six wall decorations, each in its own InkSketch, and turns every
// sketch into a sprite. Busts and Decorations run the variants 0 to 5 through Bust and Decoration,
// which share nothing but the sketch they are handed. Bust relies on the order of its calls,
// because each paper fill wipes the ink under it; Decoration lays strokes only, so its order is
// free. Widths are fractions of the picture: 0.018 of 256 pixels is about 4.6 pixels.
constexpr float W = 0.018f;  // the bust pictures' line width

// The two remainders vary the head's width and height out of step: variant 0 gets radii 0.15 and
// 0.212, variant 1 gets 0.165 and 0.224, variant 2 gets 0.18 and 0.2. Variants 3 to 5 repeat these
// heads, so their headwear has to tell them apart.
void Bust(Sketch& s, int variant) {
    const float headRx = 0.15f + 0.015f * static_cast<float>(variant % 3);
    const float headRy = 0.2f + 0.012f * static_cast<float>((variant + 1) % 3);
    const float headY = 0.6f;
    // Shoulders, neck and head, back to front.
    s.Ellipse(0.5f, 0.12f, 0.34f, 0.2f, W, true);
    s.Rect(0.05f, 0.0f, 0.95f, 0.06f, W, true);  // the cut of the bust
    // The neck must come after the shoulders and before the head: it reaches up to 0.44, while the
    // lowest chin is at 0.376 and the highest at 0.4, so the head's paper hides the neck's upper
    // edge.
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
                // Seven curls centred on the head's outline from 18 to 162 degrees, 24 degrees
                // apart, each overlapping the one before it on the crown.
                float a = std::numbers::pi_v<float> * (0.1f + 0.8f * static_cast<float>(i) / 6.0f);
                s.Ellipse(0.5f + std::cos(a) * headRx, headY + std::sin(a) * headRy, 0.035f, 0.035f, W * 0.8f, true);
            }
            break;
        case 1:  // a beard
            s.Ellipse(0.5f, headY - headRy * 0.7f, headRx * 0.75f, 0.09f, W, true);
            // The beard's paper spans about 0.353 to 0.533 and wipes the mouth at 0.49, so the
            // mouth is drawn again on top.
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
                    // The leaves climb in steps of 0.05 and move inwards by 0.02 each, from 0.155
                    // to 0.095 off the middle, to follow the narrowing head on both sides.
                    float x = 0.5f + static_cast<float>(side) * (headRx + 0.005f - 0.02f * static_cast<float>(i));
                    s.Ellipse(x, y, 0.022f, 0.012f, W * 0.6f, true);
                }
            break;
        case 4:  // a tall hat
            s.Rect(0.38f, top - 0.03f, 0.62f, top + 0.14f, W, true);
            // The brim is laid after the crown of the hat so that its paper covers the crown's
            // lower edge.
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
                // Joins each point to the second one after it, the first line running from 90 to
                // 234 degrees. The index may pass 4, since the angles simply wrap round.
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
                // Two and a half turns in 48 straight pieces of 18.75 degrees, the radius growing
                // from 0.05 to 0.4. Each piece starts where the last one ended, so the line has no
                // gaps.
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

// The loop's six matches the five cases and the default of Bust; a seventh variant would repeat
// the default's hair and collar.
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
        // With no paper laid, every inked pixel comes out pure white and only its alpha varies, so
        // the tint reaches the soft edges without a paper-coloured rim.
        out.push_back(s.ToSprite(DECORATION_PIXELS_PER_UNIT, engine::Color::White()));
    }
    return out;
}

}  // namespace game
