// Painted-looking canvases: paper with a few strokes of colour.
#include "apps/overpaint-load/canvas_images.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/image/png_codec.h"

namespace loadgen {

// One generator supplies every random value in a fixed order, so adding or removing a draw changes
// all the bases that follow. A variant count below 1 still makes one base, which Make needs to
// pick from.
CanvasImages::CanvasImages(int size_, int variants, uint32_t seed) : size(size_) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coordinate(0, size - 1);
    std::uniform_int_distribution<int> channel(0, 255);
    // For a 512 canvas the radius runs from 4 to 512 / 24 = 21. The floor of 5 keeps the upper
    // bound above the lower one on small canvases.
    std::uniform_int_distribution<int> radius(4, std::max(5, size / 24));
    for (int v = 0; v < std::max(1, variants); ++v) {
        std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 235);
        // The fill above set alpha to 235 too; this makes every pixel opaque.
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        // A few strokes: chains of round dabs along a wandering line.
        for (int stroke = 0; stroke < 12; ++stroke) {
            uint8_t r = static_cast<uint8_t>(channel(rng)), g = static_cast<uint8_t>(channel(rng)),
                    b = static_cast<uint8_t>(channel(rng));
            double x = coordinate(rng), y = coordinate(rng), angle = channel(rng) / 40.0;
            int rad = radius(rng);
            for (int dab = 0; dab < 60; ++dab) {
                // Each dab turns the line by about 0.21 radians at most, either way.
                angle += (channel(rng) - 128) / 600.0;
                // Steps of 0.6 radius make neighbouring dabs overlap into a solid stroke, and the
                // clamp keeps the centre on the canvas.
                x = std::clamp(x + std::cos(angle) * rad * 0.6, 0.0, size - 1.0);
                y = std::clamp(y + std::sin(angle) * rad * 0.6, 0.0, size - 1.0);
                for (int dy = -rad; dy <= rad; ++dy) {
                    for (int dx = -rad; dx <= rad; ++dx) {
                        if (dx * dx + dy * dy > rad * rad) continue;
                        int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
                        // A centre near the edge still has dab pixels outside the canvas.
                        if (px < 0 || py < 0 || px >= size || py >= size) continue;
                        size_t at = (static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) * 4;
                        rgba[at] = r;
                        rgba[at + 1] = g;
                        rgba[at + 2] = b;
                    }
                }
            }
        }
        bases.push_back(std::move(rgba));
    }
}

std::string CanvasImages::Make(std::mt19937& rng, uint64_t uniqueNumber) const {
    // Works on a copy, so the shared bases are only read and threads can call this together, each
    // with its own generator. Uniqueness rests on the caller never repeating a number: 258 sets
    // the red of the first pixels to 2, 1 and then zeros.
    std::vector<uint8_t> rgba = bases[std::uniform_int_distribution<size_t>(0, bases.size() - 1)(rng)];
    // The number's bytes written into the first row's red channel make the image
    // unique; nobody looks at the bottom-left corner of a load test's painting.
    for (int i = 0; i < 8; ++i) rgba[static_cast<size_t>(i) * 4] = static_cast<uint8_t>(uniqueNumber >> (8 * i));
    auto encoded = engine::EncodePng(rgba, size, size);
    if (!encoded.Ok()) throw std::runtime_error("cannot encode a canvas: " + encoded.error);
    return std::string(encoded.bytes.begin(), encoded.bytes.end());
}

}  // namespace loadgen
