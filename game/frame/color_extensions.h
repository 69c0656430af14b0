// Small colour helpers. Pure maths over the engine's colour type.
#pragma once

#include "engine/math/color.h"

namespace game {

class ColorExtensions {
public:
    // White with no opacity: what fades to and from white start at.
    static constexpr engine::Color WHITE_CLEAR{1.0f, 1.0f, 1.0f, 0.0f};

    static constexpr engine::Color SetA(engine::Color color, float value) {
        return {color.r, color.g, color.b, value};
    }
};

}  // namespace game
