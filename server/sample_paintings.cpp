// A tiny painter: a canvas of floats, round dabs blended over it, and a few
// motifs built from dabs, so edges look brushed rather than drawn by a ruler.
#include "server/sample_paintings.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/image/png_codec.h"
#include "protocol/file_id.h"
#include "protocol/fixed_paintings.h"
#include "server/passwords.h"

namespace server {
namespace {

struct Rgb {
    float r, g, b;
};

// `t` is not clamped: 0 gives `a`, 1 gives `b`, and a value outside that range goes past them,
// which StillLife uses to darken its vase.
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Hue is in turns and wraps both ways, so callers may add offsets freely: -0.25 becomes 0.75, then
// 4.5 after scaling, which is case 4 with f = 0.5. Saturation and value are taken as they are.
Rgb Hsv(float h, float s, float v) {
    h = std::fmod(std::fmod(h, 1.0f) + 1.0f, 1.0f) * 6.0f;
    int i = static_cast<int>(h);
    float f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

// Each drawing call writes twice: to the float pixels that Rgba turns into the image, and to
// `ops`, the replayable record. The record is coarser, without grain or gradients inside a shape.
// All randomness comes from the one generator, so adding, removing or reordering a draw changes
// everything painted after it.
class Painter {
public:
    // Pixels start black, so a motif has to cover the whole canvas with its background.
    Painter(int size, uint32_t seed) : n(size), px(static_cast<size_t>(size) * size), rng(seed) {}

    // What was painted, as stroke-log operations; dabs inside a Stroke call go into one.
    std::vector<protocol::StrokeOp> ops;

    float Rand(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    // Both ends are included: RandInt(0, 2) == 0 holds one time in three.
    int RandInt(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }

    // Vertical gradient; y grows downwards while painting.
    void Gradient(Rgb top, Rgb bottom, int y0, int y1) {
        // The record gets twelve flat bands, each in the colour of its middle. From 0 to 358 the
        // first band ends at about 29.8 and takes the mix at 0.042.
        constexpr int BANDS = 12;
        for (int b = 0; b < BANDS; ++b) {
            const float a = y0 + (y1 - y0) * static_cast<float>(b) / BANDS;
            const float z = y0 + (y1 - y0) * static_cast<float>(b + 1) / BANDS;
            RecordShape({{0, a}, {float(n), a}, {float(n), z}, {0, z}}, Mix(top, bottom, (b + 0.5f) / BANDS));
        }
        for (int y = std::max(0, y0); y < std::min(n, y1); ++y) {
            float t = static_cast<float>(y - y0) / std::max(1, y1 - y0);
            Rgb c = Mix(top, bottom, t);
            for (int x = 0; x < n; ++x) {
                // One draw serves all three channels, so the grain changes brightness and not hue.
                // It is drawn for every pixel, so the canvas size and the rows covered also decide
                // which random numbers later calls get.
                float grain = Rand(-0.015f, 0.015f);
                px[y * n + x] = {c.r + grain, c.g + grain, c.b + grain};
            }
        }
    }

    // A soft round dab: full colour inside, fading over the outer fifth.
    void Dab(float cx, float cy, float radius, Rgb color, float alpha) {
        // Recorded before any clipping, so a dab partly or wholly off the canvas is still in the
        // log.
        RecordDab(cx, cy, radius, color, alpha);
        // The box is cut to the canvas, which Blend relies on. A dab entirely outside gives an
        // empty range: at cx = -20 with radius 5, x1 is -14 and the loop does not run.
        int x0 = std::max(0, static_cast<int>(cx - radius - 1)), x1 = std::min(n - 1, static_cast<int>(cx + radius + 1));
        int y0 = std::max(0, static_cast<int>(cy - radius - 1)), y1 = std::min(n - 1, static_cast<int>(cy + radius + 1));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float d = std::hypot(x - cx, y - cy);
                if (d > radius) continue;
                // The fade is at least one pixel wide, so small dabs stay soft. At radius 20 it
                // spans 4 pixels and d = 18 gets half the alpha; at radius 3 it spans 1 pixel and
                // d = 2.5 gets half.
                float edge = std::clamp((radius - d) / std::max(1.0f, radius * 0.2f), 0.0f, 1.0f);
                Blend(x, y, color, alpha * edge);
            }
    }

    // A brush stroke along a quadratic curve with a width that swells and tapers.
    void Stroke(float x0, float y0, float cx, float cy, float x1, float y1, float width, Rgb color, float alpha) {
        // These three fields tell RecordDab to start a new operation with the first dab and to add
        // the following ones to it.
        inStroke = true;
        strokeOpen = false;
        strokeWidth = width;
        float length = std::hypot(cx - x0, cy - y0) + std::hypot(x1 - cx, y1 - cy);
        // Dabs lie about a quarter of the width apart, so they merge into a line. The length is
        // that of the two control legs, never shorter than the curve. Width 20 over length 200
        // gives 40 steps, hence 41 dabs.
        int steps = std::max(4, static_cast<int>(length / std::max(1.0f, width * 0.25f)));
        for (int i = 0; i <= steps; ++i) {
            float t = static_cast<float>(i) / steps, u = 1 - t;
            float x = u * u * x0 + 2 * u * t * cx + t * t * x1;
            float y = u * u * y0 + 2 * u * t * cy + t * t * y1;
            // From 35% of the width at the ends to the full width in the middle.
            float w = width * (0.35f + 0.65f * std::sin(3.14159f * t));
            // The colour jitter shows in the pixels dab by dab, while the log keeps one colour per
            // operation, that of its first dab. The position jitter below reaches both.
            Rgb jitter = {color.r + Rand(-0.03f, 0.03f), color.g + Rand(-0.03f, 0.03f), color.b + Rand(-0.03f, 0.03f)};
            Dab(x + Rand(-0.6f, 0.6f), y + Rand(-0.6f, 0.6f), w * 0.5f, jitter, alpha);
        }
        // Without this reset a lone Dab after the stroke would be recorded as part of it.
        inStroke = false;
        strokeOpen = false;
    }

    // Everything below a wavy ridge line.
    void Hills(float baseY, float amplitude, float frequency, float phase, Rgb top, Rgb bottom) {
        // The polygon starts with the two bottom corners, right then left, and then follows the
        // ridge from left to right. At 512 pixels that is 33 ridge points, the last on the right
        // edge.
        std::vector<std::pair<float, float>> outline{{float(n), float(n)}, {0, float(n)}};
        for (int x = 0; x <= n; x += 16) {
            float fx = static_cast<float>(x) / n;
            outline.push_back({float(x), baseY - amplitude * (0.6f * std::sin(fx * frequency + phase) +
                                                              0.4f * std::sin(fx * frequency * 2.3f + phase * 1.7f))});
        }
        // One flat colour stands in for the shading that the pixels get below.
        RecordShape(outline, Mix(top, bottom, 0.35f));
        for (int x = 0; x < n; ++x) {
            float fx = static_cast<float>(x) / n;
            // Must stay the same formula as in the outline above, or log and image show different
            // ridges. The weights 0.6 and 0.4 add up to 1, so the ridge never strays more than
            // `amplitude` from baseY.
            float ridge = baseY - amplitude * (0.6f * std::sin(fx * frequency + phase) +
                                               0.4f * std::sin(fx * frequency * 2.3f + phase * 1.7f));
            for (int y = std::max(0, static_cast<int>(ridge)); y < n; ++y) {
                // The first row can lie just above the ridge, since its start is cut to a whole
                // number: a ridge at 281.6 starts at 281. The clamp turns that negative value into
                // 0.
                float t = std::clamp((y - ridge) / (n - ridge + 1), 0.0f, 1.0f);
                Blend(x, y, Mix(top, bottom, t), 1.0f);
            }
        }
    }

    void Tree(float x, float groundY, float height, Rgb leaves) {
        // The trunk ends at 0.7 of the height and the crown is centred at 0.78, so the leaves
        // painted afterwards cover its top. For a height of 100 the trunk is at most 9 pixels
        // wide.
        Stroke(x, groundY, x + Rand(-4, 4), groundY - height * 0.5f, x + Rand(-3, 3), groundY - height * 0.7f,
               height * 0.09f, {0.35f, 0.22f, 0.12f}, 1.0f);
        for (int i = 0; i < 14; ++i) {
            float a = Rand(0, 6.283f), r = Rand(0, height * 0.28f);
            // Leaves move up to 60% of the way to a colour 0.6 times as bright, so the darkest dab
            // keeps 76% of the given colour.
            Rgb c = Mix(leaves, {leaves.r * 0.6f, leaves.g * 0.6f, leaves.b * 0.6f}, Rand(0, 0.6f));
            Dab(x + std::cos(a) * r, groundY - height * 0.78f + std::sin(a) * r * 0.8f, height * Rand(0.12f, 0.2f), c,
                0.9f);
        }
    }

    void Flower(float x, float y, float size, Rgb petal) {
        // Stem first, petals next and the yellow centre last, as later paint covers earlier paint.
        Stroke(x, y + size * 3, x + Rand(-5, 5), y + size * 1.5f, x, y, size * 0.35f, {0.2f, 0.5f, 0.2f}, 1.0f);
        for (int i = 0; i < 6; ++i) {
            // 1.047 is a sixth of a full turn in radians, so six petals close the ring.
            // Neighbouring centres are about 0.7 of `size` apart with radii of 0.55, so petals
            // overlap.
            float a = i * 1.047f + Rand(-0.2f, 0.2f);
            Dab(x + std::cos(a) * size * 0.7f, y + std::sin(a) * size * 0.7f, size * 0.55f, petal, 0.95f);
        }
        Dab(x, y, size * 0.4f, {0.98f, 0.85f, 0.2f}, 1.0f);
    }

    // 8-bit RGBA with rows flipped to bottom-first.
    std::vector<uint8_t> Rgba() const {
        std::vector<uint8_t> out(static_cast<size_t>(n) * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const Rgb& c = px[y * n + x];
                // Row 0 of the painter goes to the last output row, 511 on a 512 canvas. At flips
                // y the same way for the log, and the two must agree.
                uint8_t* o = &out[(static_cast<size_t>(n - 1 - y) * n + x) * 4];
                // Grain and jitter can push a channel outside 0 to 1. The clamp keeps the
                // conversion to a byte in range, and the added 0.5 rounds to the nearest value.
                o[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
                o[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
                o[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
                o[3] = 255;
            }
        return out;
    }

    int Size() const { return n; }

private:
    // Painter pixels (y down) to canvas units (y up).
    protocol::CanvasPoint At(float x, float y) const {
        return {protocol::ToCanvasUnits(x / n), protocol::ToCanvasUnits(1 - y / n)};
    }
    static protocol::Rgba8 Color(Rgb c, float alpha) {
        auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
        return {byte(c.r), byte(c.g), byte(c.b), byte(alpha)};
    }
    // Needs at least one point, since front() is read to close the outline. Shapes are recorded
    // fully opaque.
    void RecordShape(const std::vector<std::pair<float, float>>& outline, Rgb color) {
        protocol::StrokeOp op;
        op.kind = protocol::StrokeOpKind::ShapeFill;
        op.stepMs = 400;
        op.color = Color(color, 1);
        for (auto [x, y] : outline) op.outline.push_back(At(x, y));
        // A drawn outline's last point closes it and is not part of the shape.
        op.outline.push_back(op.outline.front());
        ops.push_back(std::move(op));
    }
    // A Stroke call's dabs go into one stroke at the call's full width, each dab's own
    // width as its pressure; a dab on its own is a stroke of one.
    void RecordDab(float cx, float cy, float radius, Rgb color, float alpha) {
        // The stroke's full width is the common size its dabs are measured against. At width 20 an
        // end dab of radius 3.5 gets pressure 0.35, stored as 89; a lone dab is its own full width
        // and gets 255.
        const float width = inStroke ? strokeWidth : 2 * radius;
        // strokeOpen is tested first, so ops.back() is not reached while `ops` is empty. A stroke
        // that fills its operation carries on in a new one with the same size, so pressures stay
        // comparable.
        if (!strokeOpen || ops.back().dabs.size() >= protocol::MAX_STROKE_DABS) {
            protocol::StrokeOp op;
            op.kind = protocol::StrokeOpKind::Stroke;
            op.stepMs = inStroke ? 250 : 120;
            op.color = Color(color, alpha);
            op.size = protocol::ToCanvasUnits(width / n);
            ops.push_back(std::move(op));
            // Stays false for a lone dab, so the next one opens its own operation.
            strokeOpen = inStroke;
        }
        protocol::StrokeOp& stroke = ops.back();
        const float pressure = width > 0 ? std::clamp(2 * radius / width, 0.0f, 1.0f) : 1.0f;
        stroke.dabs.push_back({stroke.dabs.empty() ? 0u : 16u, At(cx, cy), static_cast<uint8_t>(std::lround(pressure * 255))});
    }

    // Does not check the coordinates: callers must keep x and y within the canvas.
    void Blend(int x, int y, Rgb c, float a) {
        Rgb& p = px[y * n + x];
        p = Mix(p, c, std::clamp(a, 0.0f, 1.0f));
    }

    int n;
    std::vector<Rgb> px;
    std::mt19937 rng;
    // inStroke is set for the length of a Stroke call; strokeOpen means that the last operation
    // may take further dabs.
    bool inStroke = false, strokeOpen = false;
    float strokeWidth = 0;
};

// As in the other motifs, `complete` may only add work after the early return. PaintSample runs
// the motif once with each value and needs the same draws and operations up to that point.
void Landscape(Painter& p, bool complete) {
    float n = static_cast<float>(p.Size());
    float hue = p.Rand(0, 1);
    // One landscape in three is a sunset.
    bool sunset = p.RandInt(0, 2) == 0;
    Rgb skyTop = sunset ? Hsv(0.7f + p.Rand(0, 0.1f), 0.6f, 0.45f) : Hsv(0.58f, 0.55f, 0.95f);
    Rgb skyLow = sunset ? Hsv(0.05f + p.Rand(0, 0.05f), 0.7f, 1.0f) : Hsv(0.55f, 0.2f, 1.0f);
    p.Gradient(skyTop, skyLow, 0, static_cast<int>(n * 0.7f));
    p.Dab(n * p.Rand(0.15f, 0.85f), n * p.Rand(0.12f, 0.35f), n * p.Rand(0.05f, 0.09f),
          sunset ? Rgb{1.0f, 0.55f, 0.25f} : Rgb{1.0f, 0.95f, 0.6f}, 1.0f);
    // This ridge lies between 0.47 and 0.63 of the height, above the sky's end at 0.7, and the
    // hills fill down to the bottom edge, so no bare canvas is left.
    p.Hills(n * 0.55f, n * 0.08f, p.Rand(4, 8), p.Rand(0, 6), Hsv(0.6f + hue * 0.1f, 0.3f, 0.55f),
            Hsv(0.62f, 0.3f, 0.45f));
    p.Hills(n * 0.7f, n * 0.05f, p.Rand(3, 6), p.Rand(0, 6), Hsv(0.28f + p.Rand(-0.05f, 0.05f), 0.6f, 0.65f),
            Hsv(0.25f, 0.7f, 0.4f));
    if (!complete) return;
    for (int i = 0; i < 5; ++i)  // clouds
        p.Stroke(n * p.Rand(0, 0.8f), n * p.Rand(0.08f, 0.3f), n * p.Rand(0.2f, 0.9f), n * p.Rand(0.05f, 0.3f),
                 n * p.Rand(0.3f, 1.0f), n * p.Rand(0.08f, 0.3f), n * p.Rand(0.04f, 0.08f), {1, 1, 1}, 0.55f);
    // Trees come before flowers, so flowers, which mostly stand lower in the picture, are painted
    // in front.
    int trees = p.RandInt(2, 5);
    for (int i = 0; i < trees; ++i)
        p.Tree(n * p.Rand(0.08f, 0.92f), n * p.Rand(0.72f, 0.85f), n * p.Rand(0.18f, 0.32f),
               Hsv(0.3f + p.Rand(-0.08f, 0.08f), 0.7f, 0.55f));
    int flowers = p.RandInt(4, 10);
    for (int i = 0; i < flowers; ++i)
        p.Flower(n * p.Rand(0.05f, 0.95f), n * p.Rand(0.82f, 0.93f), n * p.Rand(0.012f, 0.022f),
                 Hsv(p.Rand(0, 1), 0.7f, 1.0f));
}

void StillLife(Painter& p, bool complete) {
    float n = static_cast<float>(p.Size());
    Rgb wall = Hsv(p.Rand(0, 1), 0.25f, 0.85f);
    p.Gradient(wall, Mix(wall, {0.3f, 0.3f, 0.3f}, 0.4f), 0, static_cast<int>(n * 0.65f));
    // The table begins at the same row where the wall ends, 332 on a 512 canvas, so together they
    // cover everything.
    p.Gradient(Hsv(0.08f, 0.55f, 0.6f), Hsv(0.07f, 0.6f, 0.4f), static_cast<int>(n * 0.65f), static_cast<int>(n));
    // A vase: a stack of dabs, widest in the middle.
    float vx = n * p.Rand(0.35f, 0.6f);
    Rgb vase = Hsv(p.Rand(0, 1), 0.6f, 0.7f);
    // The dabs climb from 0.72 to 0.42 of the height. At 512 pixels the radius starts near 42,
    // peaks near 61 at about t = 0.41 and ends near 26 at the neck.
    for (int i = 0; i < 40; ++i) {
        float t = i / 39.0f;
        float r = n * (0.05f + 0.07f * std::sin(3.14159f * (0.15f + 0.85f * t)));
        // The sine is positive in the lower half and negative in the upper one, so the vase is
        // lightened by up to 15% towards white below and darkened by as much above.
        p.Dab(vx, n * (0.72f - 0.3f * t), r, Mix(vase, {1, 1, 1}, 0.15f * std::sin(6.28f * t)), 1.0f);
    }
    if (!complete) return;
    int fruit = p.RandInt(3, 6);
    for (int i = 0; i < fruit; ++i) {
        float fx = n * p.Rand(0.1f, 0.9f), fy = n * p.Rand(0.74f, 0.86f), r = n * p.Rand(0.035f, 0.06f);
        // A third of the fruit is pure red, the rest runs from orange to yellow.
        Rgb c = Hsv(p.RandInt(0, 2) == 0 ? 0.0f : p.Rand(0.05f, 0.16f), 0.85f, 0.9f);
        p.Dab(fx, fy, r, c, 1.0f);
        // A highlight, up and to the left of the centre.
        p.Dab(fx - r * 0.3f, fy - r * 0.35f, r * 0.3f, Mix(c, {1, 1, 1}, 0.5f), 0.7f);
    }
    int stems = p.RandInt(3, 6);
    for (int i = 0; i < stems; ++i) {
        float tx = vx + n * p.Rand(-0.15f, 0.15f), ty = n * p.Rand(0.12f, 0.3f);
        // Starts inside the vase, whose top dab is centred at 0.42, so no gap shows between stem
        // and rim.
        p.Stroke(vx, n * 0.45f, (vx + tx) / 2 + p.Rand(-20, 20), n * 0.35f, tx, ty, n * 0.01f, {0.2f, 0.5f, 0.2f},
                 1.0f);
        p.Flower(tx, ty, n * p.Rand(0.025f, 0.04f), Hsv(p.Rand(0, 1), 0.65f, 1.0f));
    }
}

void Abstract(Painter& p, bool complete) {
    float n = static_cast<float>(p.Size());
    float hue = p.Rand(0, 1);
    p.Gradient(Hsv(hue, 0.15f, 0.95f), Hsv(hue + 0.1f, 0.25f, 0.85f), 0, static_cast<int>(n));
    // At 0.6 alpha, overlapping blobs let each other show through.
    int blobs = p.RandInt(5, 9);
    for (int i = 0; i < blobs; ++i)
        p.Dab(n * p.Rand(0.1f, 0.9f), n * p.Rand(0.1f, 0.9f), n * p.Rand(0.06f, 0.2f),
              Hsv(hue + p.Rand(-0.2f, 0.4f), 0.6f, 0.9f), 0.6f);
    if (!complete) return;
    int strokes = p.RandInt(8, 16);
    for (int i = 0; i < strokes; ++i) {
        // Half a turn away from the background's hue, so the strokes contrast with it. Sums above
        // 1 are fine because Hsv wraps.
        Rgb c = Hsv(hue + 0.5f + p.Rand(-0.15f, 0.15f), p.Rand(0.5f, 0.9f), p.Rand(0.3f, 0.95f));
        p.Stroke(n * p.Rand(0, 1), n * p.Rand(0, 1), n * p.Rand(0, 1), n * p.Rand(0, 1), n * p.Rand(0, 1),
                 n * p.Rand(0, 1), n * p.Rand(0.015f, 0.06f), c, 0.9f);
    }
    for (int i = 0; i < 30; ++i)
        p.Dab(n * p.Rand(0, 1), n * p.Rand(0, 1), n * p.Rand(0.004f, 0.012f), Hsv(p.Rand(0, 1), 0.8f, 1.0f), 1.0f);
}

}  // namespace

// Paints the motif twice from one seed, first without and then with the completion, and derives
// both logs from the two runs. The same seed and size repeat the same result.
SamplePainting PaintSample(uint32_t seed, int size) {
    using Motif = void (*)(Painter&, bool);
    static const Motif motifs[] = {Landscape, StillLife, Abstract};
    // The remainder picks the motif: seed 7 gives 1, a still life.
    Motif motif = motifs[seed % 3];
    SamplePainting out;
    // Both versions start from the same random stream, so the completed painting
    // really is the step-one painting with more paint on it.
    Painter first(size, seed);
    motif(first, false);
    out.stepOne = first.Rgba();
    // A fresh painter restarts the random stream; going on with `first` would paint a different
    // background.
    Painter second(size, seed);
    motif(second, true);
    out.completed = second.Rgba();
    // The completion repaints the step one from the same random stream: its own part is
    // what comes after the step one's operations.
    auto hash = [](const std::vector<uint8_t>& rgba) {
        // Hashes the raw bottom-first RGBA bytes, not the PNG made from them later, so a change to
        // Rgba changes the hash too.
        return protocol::Sha256(std::string_view(reinterpret_cast<const char*>(rgba.data()), rgba.size()));
    };
    // The log holds 16-bit dimensions, so `size` must not exceed 65535.
    out.stepOneLog.canvasWidth = out.stepOneLog.canvasHeight = static_cast<uint16_t>(size);
    out.stepOneLog.ops = first.ops;
    out.stepOneLog.imageSha256 = hash(out.stepOne);
    out.completedLog.canvasWidth = out.completedLog.canvasHeight = static_cast<uint16_t>(size);
    // A landscape's step one is 15 operations: 12 sky bands, the sun and two ranges of hills. Its
    // completion therefore starts at index 15. The min keeps the start from passing the end.
    out.completedLog.ops.assign(second.ops.begin() + static_cast<std::ptrdiff_t>(std::min(first.ops.size(), second.ops.size())),
                                second.ops.end());
    // Covers the whole finished image, although the operations above are only the second painter's
    // share.
    out.completedLog.imageSha256 = hash(out.completed);
    return out;
}

namespace {

constexpr int64_t DAY = 24LL * 60 * 60 * 1000;

// Invented painters, so the samples hang with names like players' paintings do.
constexpr const char* SAMPLE_PAINTERS[] = {
    "mossyfern",   "juniper_j", "captain.doodle", "pixelpete",  "sunnyside",    "olive.ink",  "bramble",
    "kiko_paints", "wobbly.brush", "marigold",    "tofu_tiger", "luna.lake",    "pebble99",   "ziggy",
    "honeybee",    "sketchy_sam", "noodle.art",   "rosa_rain",  "fernando.f",   "maplemoth",
};
// The reserved .invalid domain cannot belong to anyone, so no mail reaches these accounts.
// LoadPainters also recognises its own accounts by it.
constexpr const char* SAMPLE_EMAIL_DOMAIN = "@samples.invalid";

// Where the samples of one call go and when they were made.
struct SampleBatch {
    std::string theme;
    // Milliseconds, both ends included. AddOne draws from this range and from the one for likes,
    // so neither lower bound may exceed its upper one.
    int64_t createdFrom = 0, createdTo = 0;
    int minLikes = 0, maxLikes = 40;
    bool leaveSomeOpen = true;  // every third stays a step-one painting
};

// Keeps a sample's stroke log beside it, as a painter's upload would; a sample without
// one still hangs, it only cannot be watched.
void KeepStrokeLog(Storage& storage, ImageStore& images, const std::string& paintingId, const protocol::StrokeLog& log) {
    // `bytes` must stay alive through Put, which gets only a view of it. Callers insert the
    // painting's row first.
    const std::string bytes = protocol::EncodeStrokeLog(log);
    auto hash = images.Put(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (hash) storage.AddStrokeLog(paintingId, *hash, 0);
}

// Creates or finds the painter accounts on construction, then Seed adds paintings under their
// names. It keeps references, so the storage and image store must outlive it. Its generator picks
// painters, dates and likes; each picture has a seed of its own.
class SampleSeeder {
public:
    SampleSeeder(Storage& storage, ImageStore& images, int64_t nowMs, uint32_t seed)
        : storage(storage), images(images), now(nowMs), seed(seed), rng(seed) {
        LoadPainters();
    }

    // Returns painting rows, not samples, as a completed sample counts twice. Six samples with
    // some left open give up to 10: one row each for 0 and 3, two for each of the others.
    int Seed(int count, const SampleBatch& batch) {
        int added = 0;
        for (int i = 0; i < count; ++i) added += AddOne(i, batch);
        return added;
    }

private:
    // A painter's account has no password, so nobody can log in as one, and a name a
    // player already took is left to the player (its samples are then anonymous).
    void LoadPainters() {
        for (const char* name : SAMPLE_PAINTERS) {
            const std::string email = std::string(name) + SAMPLE_EMAIL_DOMAIN;
            if (auto existing = storage.FindUserByUsername(name)) {
                // Both checks must hold before an account is taken for one made by an earlier run.
                // That lets repeated seeding use the same painters again.
                if (existing->passwordHash.empty() && existing->email == email) painterIds.push_back(existing->id);
                continue;
            }
            UserRow user;
            user.publicId = RandomHex(16);  // never kept: the account is never opened
            user.username = name;
            user.email = email;
            // Earlier than any date the samples of the same run get, the oldest being 23 days
            // back.
            user.created = now - 60 * DAY;
            if (storage.CreateUser(user) == InsertResult::Inserted) painterIds.push_back(user.id);
        }
    }

    std::string Painter() {
        // An empty id means anonymous. It also avoids size() - 1 wrapping round on an empty list.
        if (painterIds.empty()) return "";
        return painterIds[std::uniform_int_distribution<size_t>(0, painterIds.size() - 1)(rng)];
    }
    // Gives up after eight tries, so a single available painter cannot cause an endless loop; the
    // result may then equal `than`.
    std::string OtherPainter(const std::string& than) {
        for (int tries = 0; tries < 8; ++tries) {
            std::string id = Painter();
            if (id != than) return id;
        }
        return Painter();
    }

    int AddOne(int i, const SampleBatch& batch) {
        // `serial` runs on across Seed calls, so two batches of one seeder do not repeat pictures.
        // 7919 leaves 2 when divided by 3, so the motifs alternate: from seed 0 the first three
        // are landscape, abstract and still life.
        SamplePainting sample = PaintSample(seed + static_cast<uint32_t>(serial++) * 7919u);
        // PaintSample's default size has to be 512 to fit the dimensions given here.
        auto one = engine::EncodePng(sample.stepOne, 512, 512);
        auto two = engine::EncodePng(sample.completed, 512, 512);
        if (!one.Ok() || !two.Ok()) return 0;
        // Images are stored before any row is inserted, so a row is never written without the hash
        // of its picture.
        auto oneHash = images.Put(one.bytes);
        auto twoHash = images.Put(two.bytes);
        if (!oneHash || !twoHash) return 0;
        // Of samples 0 to 9, four stay open: 0, 3, 6 and 9. Of those, 3 and 9 get a painter, and 0
        // and 6 are anonymous.
        const bool open = batch.leaveSomeOpen && i % 3 == 0;
        int64_t created = std::uniform_int_distribution<int64_t>(batch.createdFrom, batch.createdTo)(rng);
        PaintingRow stepOne;
        stepOne.step = 1;
        stepOne.theme = batch.theme;
        stepOne.imageHash = stepOne.originalHash = *oneHash;
        stepOne.isSample = true;
        stepOne.created = stepOne.updated = created;
        // Half the open ones are anonymous, as paintings of players not logged in are.
        if (!open || i % 2 == 1) stepOne.creator1Id = Painter();
        // Rows keep milliseconds, whereas the id is built from seconds.
        stepOne.id = protocol::MakeFileId(std::uniform_real_distribution<float>(0, 1)(rng), created / 1000);
        if (storage.InsertPainting(stepOne) != InsertResult::Inserted) return 0;
        KeepStrokeLog(storage, images, stepOne.id, sample.stepOneLog);
        if (open) return 1;  // left for players to complete
        PaintingRow done;
        done.step = 2;
        done.theme = batch.theme;
        done.imageHash = *twoHash;
        // The finished row shows the second image, keeps the first as its original and points to
        // the step-one row through parentId.
        done.originalHash = *oneHash;
        done.parentId = stepOne.id;
        done.creator1Id = stepOne.creator1Id;
        done.creator2Id = OtherPainter(stepOne.creator1Id);
        done.isSample = true;
        // One minute to one day after the step one, but never in the future.
        done.created = done.updated = std::min(now, created + std::uniform_int_distribution<int64_t>(60000, DAY)(rng));
        done.likes = std::uniform_int_distribution<int>(batch.minLikes, batch.maxLikes)(rng);
        done.id = protocol::MakeFileId(std::uniform_real_distribution<float>(0, 1)(rng), done.created / 1000);
        // The step-one row is already stored and still counts.
        if (storage.InsertPainting(done) != InsertResult::Inserted) return 1;
        KeepStrokeLog(storage, images, done.id, sample.completedLog);
        return 2;
    }

    Storage& storage;
    ImageStore& images;
    int64_t now;
    uint32_t seed;
    std::mt19937 rng;
    uint32_t serial = 0;
    std::vector<std::string> painterIds;
};

}  // namespace

std::vector<std::string> SamplePainterNames() { return {std::begin(SAMPLE_PAINTERS), std::end(SAMPLE_PAINTERS)}; }

int SeedSamplePaintings(Storage& storage, ImageStore& images, int count, int64_t nowMs, uint32_t seed) {
    SampleSeeder seeder(storage, images, nowMs, seed);
    SampleBatch batch;
    // Spread over the last three weeks, with no theme and every third one left open.
    batch.createdFrom = nowMs - 21 * DAY;
    batch.createdTo = nowMs;
    return seeder.Seed(count, batch);
}

std::vector<ThemeRow> SampleThemes(int64_t nowMs) {
    // This week's theme runs from two days ago for five more days; the three before it
    // ran a week each, back to back.
    const int64_t start = nowMs - 2 * DAY;
    return {
        {"Tiny Houses", true, start - 21 * DAY, start - 14 * DAY},
        {"Night Sky", true, start - 14 * DAY, start - 7 * DAY},
        {"Breakfast", true, start - 7 * DAY, start},
        {"Under the Sea", true, start, start + 7 * DAY},
    };
}

int SeedSampleThemes(Storage& storage, ImageStore& images, int perTheme, int64_t nowMs, uint32_t seed) {
    SampleSeeder seeder(storage, images, nowMs, seed);
    int added = 0;
    for (const ThemeRow& theme : SampleThemes(nowMs)) {
        // A theme that already exists gets no further paintings, so running this again does not
        // pile them up.
        if (storage.AddTheme(theme) == InsertResult::Duplicate) continue;
        SampleBatch batch;
        batch.theme = theme.id;
        batch.createdFrom = theme.start;
        // The current theme ends five days from now; without the cap its samples could carry
        // future dates.
        batch.createdTo = std::min(theme.end, nowMs);
        // A past theme's hall of fame shows liked, finished work only.
        const bool past = theme.end < nowMs;
        // The three earlier themes have ended, the latest of them two days ago, so all their
        // samples are completed and have at least one like.
        batch.leaveSomeOpen = !past;
        batch.minLikes = past ? 1 : 0;
        added += seeder.Seed(perTheme, batch);
    }
    return added;
}

int SeedFixedPaintings(Storage& storage, ImageStore& images) {
    std::vector<std::string_view> ids(protocol::FIXED_PAINTING_IDS.begin(), protocol::FIXED_PAINTING_IDS.end());
    // Goes last so the other ids keep their positions: the index decides the seed, and reordering
    // the list would change the pictures.
    ids.push_back(protocol::FEATURED_PAINTING_ID);
    int added = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        const std::string id(ids[i]);
        // Only missing ids are added, so this can run at every start.
        if (storage.GetPainting(id)) continue;
        // Fixed seeds: the same paintings on every machine.
        SamplePainting sample = PaintSample(0x5eed0000u + static_cast<uint32_t>(i) * 104729u);
        auto png = engine::EncodePng(sample.stepOne, 512, 512);
        if (!png.Ok()) continue;
        auto hash = images.Put(png.bytes);
        if (!hash) continue;
        PaintingRow row;
        row.id = id;
        row.step = 1;
        row.imageHash = row.originalHash = *hash;
        row.isSample = true;
        // The id's middle part is the Unix seconds of its upload.
        const size_t first = id.find('_');
        // For an id shaped like "x_1700000000_y", `first` is 1 and the last underscore is at 12,
        // so ten digits are read from position 2 and become milliseconds. std::stoll throws when
        // no number stands there.
        row.created = row.updated = std::stoll(id.substr(first + 1, id.rfind('_') - first - 1)) * 1000;
        if (storage.InsertPainting(row) != InsertResult::Inserted) continue;
        KeepStrokeLog(storage, images, id, sample.stepOneLog);
        ++added;
    }
    return added;
}

}  // namespace server
