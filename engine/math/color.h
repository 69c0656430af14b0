// Colours: floating-point RGBA in 0..1 (Color) and 8-bit RGBA (Color32).
#pragma once

#include <cstdint>

#include "engine/math/mathf.h"

namespace engine {

// Holds colours as floats for arithmetic and as bytes, and converts between the two. The float
// operators do not clamp, so results may leave 0..1 until FromColor rounds and clamps them.
// Color32 is declared ahead of its definition because the two types refer to each other, and the
// HTML parser goes through bytes before it returns floats.
struct Color32;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    // Alpha is added like the other channels, so White() + White() has an alpha of 2.
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }

    static Color Lerp(Color x, Color y, float t) { t = Mathf::Clamp01(t); return x + (y - x) * t; }
    static constexpr Color LerpUnclamped(Color x, Color y, float t) { return x + (y - x) * t; }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    // "#RRGGBB" or "#RRGGBBAA" (also without '#'); false on malformed text.
    static bool TryParseHtml(const char* text, Color& out);
};

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color32&) const = default;
    // The clamp comes before the cast to a byte, so 1.2 gives 255 and -0.1 gives 0; 0.5 becomes
    // 127.5 and rounds to 128.
    static Color32 FromColor(Color c) {
        auto q = [](float v) { return static_cast<uint8_t>(Mathf::Clamp(std::round(v * 255.0f), 0.0f, 255.0f)); };
        return {q(c.r), q(c.g), q(c.b), q(c.a)};
    }
    constexpr Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

// Writes out only on success, so the caller's value survives null text, a wrong length or a bad
// digit.
inline bool Color::TryParseHtml(const char* text, Color& out) {
    if (!text) return false;
    if (*text == '#') ++text;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    int n = 0;
    while (text[n]) ++n;
    if (n != 6 && n != 8) return false;
    // The last two entries stay 15 for six-digit text, which makes alpha 15 * 16 + 15 = 255.
    int v[8] = {15, 15, 15, 15, 15, 15, 15, 15};
    for (int i = 0; i < n; ++i) {
        v[i] = hex(text[i]);
        if (v[i] < 0) return false;
    }
    // "#FF8000" gives the bytes 255, 128, 0, 255, which become about (1, 0.502, 0, 1).
    out = Color32(static_cast<uint8_t>(v[0] * 16 + v[1]), static_cast<uint8_t>(v[2] * 16 + v[3]),
                  static_cast<uint8_t>(v[4] * 16 + v[5]), static_cast<uint8_t>(v[6] * 16 + v[7]))
              .ToColor();
    return true;
}

}  // namespace engine
