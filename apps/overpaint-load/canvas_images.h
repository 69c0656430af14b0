// Canvas PNGs for simulated uploads: a few painted-looking bases made once, and a
// fresh PNG of one of them with a handful of pixels changed for every upload, so
// no two uploads share a hash (the store keeps one copy per hash). Uses the
// engine's PNG codec and nothing else of the engine.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace loadgen {

class CanvasImages {
public:
    // `size` is the server's canvas size; `variants` bases drawn from `seed`.
    CanvasImages(int size, int variants, uint32_t seed);
    // A PNG that differs from every other this object makes; thread-safe.
    std::string Make(std::mt19937& rng, uint64_t uniqueNumber) const;
    int Size() const { return size; }

private:
    int size;
    std::vector<std::vector<uint8_t>> bases;  // RGBA, bottom row first
};

}  // namespace loadgen
