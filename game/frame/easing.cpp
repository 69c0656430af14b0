/*
 * Shapes progress into eased values without keeping any state. Each curve multiplies the distance
 * from start to end by a factor that is 0 at value 0 and 1 at value 1, so both ends are met up to
 * float rounding.
 */
#include "game/frame/easing.h"

#include <cmath>
#include <numbers>

namespace game {

namespace {
constexpr float PI = std::numbers::pi_v<float>;
}

// From 0 to 10 at value 0.5 this gives 0 - 10 * 0.5 * -1.5 = 7.5: most of the way is covered
// early.
float Easing::easeOutQuad(float start, float end, float value) {
    float d = end - start;
    return start - d * value * (value - 2.0f);
}

float Easing::easeOutCubic(float start, float end, float value) {
    float d = end - start;
    float v = value - 1.0f;
    return d * (v * v * v + 1.0f) + start;
}

float Easing::easeInSine(float start, float end, float value) {
    float d = end - start;
    return -d * std::cos(value * (PI / 2.0f)) + d + start;
}

float Easing::easeOutSine(float start, float end, float value) {
    float d = end - start;
    return d * std::sin(value * (PI / 2.0f)) + start;
}

// The cosine falls from 1 to -1, so the factor is exactly half way at value 0.5.
float Easing::easeInOutSine(float start, float end, float value) {
    float d = end - start;
    return -d / 2.0f * (std::cos(PI * value) - 1.0f) + start;
}

}  // namespace game
