// SplatSprites: the shapes a paint splat can take and the spider horse's hoof print, drawn
// once at start into one atlas texture so that every splat in the ring can share one
// material. A shape is named by its index into `sprites` (or `hoofSprite`); its place in
// the atlas is Cell(index). Made on first use and kept for the run (made again if the
// texture was released). Main thread only. Depends on the engine's textures and maths;
// nothing of the scene.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/vector.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace game {

class SplatSprites {
public:
    // Atlas cells, each CELL_PIXELS square, laid out in one row.
    static constexpr int CELL_PIXELS = 64;
    static constexpr int SPLAT_SHAPES = 7;
    static constexpr int CELL_COUNT = SPLAT_SHAPES + 1;

    // One shape's texture rectangle in 0..1 atlas coordinates.
    struct Cell {
        engine::Vector2 uvMin, uvMax;
    };

    std::vector<int> sprites;  // the splat shapes
    int hoofSprite = SPLAT_SHAPES;
    std::shared_ptr<engine::Texture2D> atlas;
    std::vector<std::shared_ptr<engine::Sprite>> cellSprites;

    static SplatSprites& Instance();
    Cell CellOf(int sprite) const;
    // A uniformly drawn splat shape.
    int RandomSprite() const;
    // The shape as a sprite of its own (for sprite renderers), PIXELS_PER_UNIT to the unit.
    std::shared_ptr<engine::Sprite> SpriteOf(int sprite);
    static constexpr float PIXELS_PER_UNIT = CELL_PIXELS / 0.4f;

private:
    void Build();
};

}  // namespace game
