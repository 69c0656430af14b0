// A tiny offline synthesiser for the game's sound effects and music: oscillators, noise,
// simple filters, envelopes, and a mixing buffer. Everything is deterministic (seeded
// noise), so a build always produces the same sounds. Used only by the soundgen tool.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace soundgen {

constexpr int RATE = 44100;
constexpr double TAU = 2.0 * std::numbers::pi;

inline int Frames(double seconds) { return static_cast<int>(std::lround(seconds * RATE)); }

// Seeded white noise in -1..1.
class Noise {
public:
    // Small seeds are spread over the state space so that seeds 1, 2, 3 sound unrelated.
    explicit Noise(uint32_t seed) : state((seed * 2654435761u) ^ 0x9E3779B9u) {
        if (state == 0) state = 1;
        for (int i = 0; i < 8; ++i) Next();
    }
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
    // Uniform in [lo, hi].
    float Range(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }

private:
    uint32_t state;
};

// One-pole low-pass, cutoff in Hz (may change per sample).
class LowPass {
public:
    float Process(float x, double cutoff) {
        double a = 1.0 - std::exp(-TAU * std::clamp(cutoff, 1.0, RATE * 0.45) / RATE);
        y += a * (x - y);
        return static_cast<float>(y);
    }

private:
    double y = 0;
};

class HighPass {
public:
    float Process(float x, double cutoff) { return x - low.Process(x, cutoff); }

private:
    LowPass low;
};

// Chamberlin state-variable filter: band-pass output with resonance q (0.5 .. 20).
class BandPass {
public:
    float Process(float x, double centre, double q) {
        double f = 2.0 * std::sin(std::numbers::pi * std::clamp(centre, 20.0, RATE * 0.2) / RATE);
        double damp = 1.0 / std::max(q, 0.5);
        low += f * band;
        double high = x - low - damp * band;
        band += f * high;
        return static_cast<float>(band);
    }

private:
    double low = 0, band = 0;
};

// Raised-cosine attack then exponential decay with time constant `decay` seconds.
inline float Pluck(double t, double attack, double decay) {
    if (t < 0) return 0.0f;
    double a = t < attack ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / attack) : 1.0;
    return static_cast<float>(a * std::exp(-std::max(0.0, t - attack) / decay));
}

// A smooth bump that rises over `attack`, holds, and falls over `release`; total `length`.
inline float Swell(double t, double length, double attack, double release) {
    if (t < 0 || t > length) return 0.0f;
    double up = t < attack ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / attack) : 1.0;
    double left = length - t;
    double down = left < release ? 0.5 - 0.5 * std::cos(std::numbers::pi * left / release) : 1.0;
    return static_cast<float>(up * down);
}

inline double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Mono or stereo sample buffer with helpers to mix into it.
struct Buffer {
    int channels = 1;
    std::vector<float> s;  // interleaved

    Buffer() = default;
    Buffer(double seconds, int ch = 1) : channels(ch), s(static_cast<size_t>(Frames(seconds)) * ch, 0.0f) {}
    int frames() const { return static_cast<int>(s.size()) / channels; }

    // Adds a mono sample at frame i with a pan of -1 (left) .. 1 (right).
    void Add(int i, float v, float pan = 0.0f) {
        if (i < 0 || i >= frames()) return;
        if (channels == 1) {
            s[static_cast<size_t>(i)] += v;
        } else {
            double angle = (pan + 1.0) * std::numbers::pi / 4.0;  // constant-power pan
            s[2 * static_cast<size_t>(i)] += static_cast<float>(v * std::cos(angle) * std::numbers::sqrt2);
            s[2 * static_cast<size_t>(i) + 1] += static_cast<float>(v * std::sin(angle) * std::numbers::sqrt2);
        }
    }
    // Adds a mono sample at frame i modulo the length (for seamless loops).
    void AddWrapped(int i, float v, float pan = 0.0f) {
        int n = frames();
        Add(((i % n) + n) % n, v, pan);
    }

    // Scales so that the loudest sample is at `peak` (linear).
    void Normalize(float peak) {
        float m = 0;
        for (float v : s) m = std::max(m, std::fabs(v));
        if (m > 0)
            for (float& v : s) v *= peak / m;
    }
    // Short fades at both ends so that a one-shot never clicks.
    void FadeEdges(double inSeconds = 0.002, double outSeconds = 0.01) {
        int in = Frames(inSeconds), out = Frames(outSeconds), n = frames();
        for (int i = 0; i < n; ++i) {
            float g = 1.0f;
            if (i < in) g = static_cast<float>(i) / in;
            if (n - 1 - i < out) g = std::min(g, static_cast<float>(n - 1 - i) / out);
            for (int c = 0; c < channels; ++c) s[static_cast<size_t>(i) * channels + c] *= g;
        }
    }
    // Gentle saturation that rounds off peaks instead of clipping them.
    void Soften(float drive = 1.0f) {
        for (float& v : s) v = std::tanh(v * drive) / std::tanh(drive);
    }
};

}  // namespace soundgen
