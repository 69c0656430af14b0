// xorshift128 (Marsaglia, 2003), seeded through the Mersenne-Twister initialisation
// recurrence so that nearby seeds give unrelated streams.
#include "engine/core/random.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <random>

namespace engine {
namespace {

Random::State MakeState(int seed) {
    Random::State st{};
    uint32_t x = static_cast<uint32_t>(seed);
    st.s0 = x;
    x = 1812433253u * (x ^ (x >> 30)) + 1u; st.s1 = x;
    x = 1812433253u * (x ^ (x >> 30)) + 2u; st.s2 = x;
    x = 1812433253u * (x ^ (x >> 30)) + 3u; st.s3 = x;
    // An all-zero state would only ever produce zeros.
    if ((st.s0 | st.s1 | st.s2 | st.s3) == 0) st.s3 = 1;
    return st;
}

Random::State& Current() {
    static Random::State state = MakeState(Random::DEFAULT_SEED);
    return state;
}

}  // namespace

void Random::InitState(int seed) { Current() = MakeState(seed); }

int Random::InitStateFromSystem() {
    uint32_t bits = 0;
    try {
        std::random_device device;
        bits = device();
    } catch (const std::exception&) {
        // No entropy source: the clock alone still differs between runs.
    }
    auto ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    bits ^= static_cast<uint32_t>(ticks) ^ static_cast<uint32_t>(ticks >> 32);
    int seed = static_cast<int>(bits);
    InitState(seed);
    return seed;
}
Random::State Random::GetState() { return Current(); }
void Random::SetState(State state) {
    if ((state.s0 | state.s1 | state.s2 | state.s3) == 0) state.s3 = 1;
    Current() = state;
}

uint32_t Random::NextUInt() {
    State& s = Current();
    uint32_t t = s.s0 ^ (s.s0 << 11);
    s.s0 = s.s1;
    s.s1 = s.s2;
    s.s2 = s.s3;
    s.s3 = s.s3 ^ (s.s3 >> 19) ^ t ^ (t >> 8);
    return s.s3;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Lemire's multiply-and-reject: exactly uniform, no modulo bias, works for any span
    // up to 2^32 - 1 (the span of the whole int range).
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    uint64_t m = static_cast<uint64_t>(NextUInt()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        uint32_t threshold = static_cast<uint32_t>(-span) % span;
        while (low < threshold) {
            m = static_cast<uint64_t>(NextUInt()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(m >> 32));
}

float Random::value() {
    // 23 bits over 2^23 - 1 steps so that both 0 and 1 are reachable.
    return static_cast<float>(NextUInt() >> 9) / 8388607.0f;
}

float Random::Range(float min, float max) {
    float t = value();
    float r = min + (max - min) * t;
    // Rounding of the product must not step outside the closed range.
    float lo = min < max ? min : max;
    float hi = min < max ? max : min;
    return r < lo ? lo : (r > hi ? hi : r);
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (Vector3::Dot(p, p) <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 p = insideUnitSphere();
        float sq = Vector3::Dot(p, p);
        // Too close to the centre to normalise accurately.
        if (sq > 1e-6f) return p / std::sqrt(sq);
    }
}

}  // namespace engine
