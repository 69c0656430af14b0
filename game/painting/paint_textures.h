// PaintTextures: the built-in brush tips and fill patterns, drawn in code so the game
// ships no image files for them. Tips are white with the shape in alpha (the dab material
// tints them); patterns are 512 x 512 canvas-format textures whose ink is where alpha is
// not 0, laid over the canvas pixel for pixel. Depends on engine textures only.
#pragma once

#include <vector>

#include "engine/render/texture.h"

namespace game {

class PaintTextures {
public:
    static constexpr int TIP_SIZE = 64;

    // A round tip: opaque inside `hardness` of its radius, fading to clear at the edge.
    static engine::Texture2DPtr RoundTip(int size, float hardness);
    // The tips in panel order: hard round, soft round.
    static std::vector<engine::Texture2DPtr> DefaultBrushTextures();

    // Pattern entry 0 means no pattern and is left empty (null).
    static std::vector<engine::Texture2DPtr> DefaultFillPatterns();
    static engine::Texture2DPtr Stripes(int period, int inkWidth);
    static engine::Texture2DPtr Dots(int period, int radius);
    static engine::Texture2DPtr Checks(int cell);
    static engine::Texture2DPtr Hatching(int period, int inkWidth);
};

}  // namespace game
