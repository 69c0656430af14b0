// Penner's easing equations as the change functions of animations use them: each maps
// progress `value` (not clamped) to `start` + (`end` - `start`) times a shaped value.
// Pure maths; depends on nothing.
#pragma once

namespace game {

class Easing {
public:
    static float easeOutQuad(float start, float end, float value);
    static float easeOutCubic(float start, float end, float value);
    static float easeInSine(float start, float end, float value);
    static float easeOutSine(float start, float end, float value);
    static float easeInOutSine(float start, float end, float value);
};

}  // namespace game
