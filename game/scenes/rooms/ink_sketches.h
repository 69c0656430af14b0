// Ink sketches drawn in code for the gallery's dressing: bust pictures (paper-white heads
// and shoulders with ink outlines, each with its own hair, features and headwear) and
// small wall decorations (stars, plants, little frames, spirals, suns, waves) as white line
// art for a tinting material, so they can be drawn in ink on paper and in paper on ink.
// Drawn once per call on the CPU into transparent textures; no image files.
// Depends on the engine's textures and sprites only.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/sprite.h"

namespace game {

class InkSketches {
public:
    static constexpr int BUST_PIXELS = 256;
    static constexpr float BUST_PIXELS_PER_UNIT = 180.0f;  // a bust picture is 1.42 units across
    static constexpr int DECORATION_PIXELS = 128;
    static constexpr float DECORATION_PIXELS_PER_UNIT = 110.0f;

    // Six different busts.
    static std::vector<std::shared_ptr<engine::Sprite>> Busts();
    // Six different decorations, white lines on transparent.
    static std::vector<std::shared_ptr<engine::Sprite>> Decorations();
};

}  // namespace game
