// Gradient noise on a unit grid: each corner gets one of eight gradient directions from a
// fixed permutation, corners blend by the quintic fade curve, and the result is scaled
// from about -1..1 into 0..1.
#include "game/dialogue/perlin_noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace game {

namespace {

// A fixed shuffle of 0..255, doubled so that lookups of (value + 1) need no wrap.
const std::array<uint8_t, 512>& Permutation() {
    static const std::array<uint8_t, 512> table = [] {
        std::array<uint8_t, 256> p{};
        for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        uint32_t state = 0x9E3779B9u;
        for (int i = 255; i > 0; --i) {
            state = state * 1664525u + 1013904223u;
            const int j = static_cast<int>((state >> 8) % static_cast<uint32_t>(i + 1));
            std::swap(p[static_cast<size_t>(i)], p[static_cast<size_t>(j)]);
        }
        std::array<uint8_t, 512> doubled{};
        for (size_t i = 0; i < 512; ++i) doubled[i] = p[i & 255];
        return doubled;
    }();
    return table;
}

float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

float Gradient(uint8_t hash, float x, float y) {
    static constexpr float S = 0.70710678f;
    static constexpr float GX[8] = {1, -1, 0, 0, S, -S, S, -S};
    static constexpr float GY[8] = {0, 0, 1, -1, S, S, -S, -S};
    const int h = hash & 7;
    return GX[h] * x + GY[h] * y;
}

}  // namespace

float PerlinNoise::Sample(float x, float y) {
    const auto& p = Permutation();
    const float fx = std::floor(x), fy = std::floor(y);
    const int xi = static_cast<int>(static_cast<int64_t>(fx) & 255);
    const int yi = static_cast<int>(static_cast<int64_t>(fy) & 255);
    const float dx = x - fx, dy = y - fy;
    auto hash = [&](int i, int j) {
        return p[static_cast<size_t>(p[static_cast<size_t>(i)] + j)];
    };
    const float n00 = Gradient(hash(xi, yi), dx, dy);
    const float n10 = Gradient(hash(xi + 1, yi), dx - 1, dy);
    const float n01 = Gradient(hash(xi, yi + 1), dx, dy - 1);
    const float n11 = Gradient(hash(xi + 1, yi + 1), dx - 1, dy - 1);
    const float u = Fade(dx), v = Fade(dy);
    const float nx0 = n00 + (n10 - n00) * u;
    const float nx1 = n01 + (n11 - n01) * u;
    const float n = nx0 + (nx1 - nx0) * v;  // within about ±0.71 for unit gradients
    return std::clamp(0.5f + n * 0.70710678f, 0.0f, 1.0f);
}

}  // namespace game
