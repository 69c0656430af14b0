// WallDecorationSpawner: scatters small decoration sprites over a patch of wall when its
// object is created, keeping them apart where the patch allows (a patch too small for the
// count still gets every decoration) and cycling through the sprites in fresh shuffles.
// The decorations lie in the spawner's local xy plane, so the spawner's object is placed
// flat against the wall.
// Main thread only. Depends on the engine's sprites and random generator.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"

namespace game {

class WallDecorationSpawner : public engine::Clonable<WallDecorationSpawner> {
public:
    static constexpr int MAX_POSITION_DRAWS = 12;  // draws per decoration before taking the last one

    int decorationCount = 0;
    std::vector<std::shared_ptr<engine::Sprite>> decorationSprites;
    float minDistanceBetweenDecorations = 0;
    engine::Vector2 spawnDimensions;  // world units, the patch's width and height
    // The decorations' shared material; none keeps the sprite renderers' default.
    std::shared_ptr<engine::Material> decorationMaterial;

    void Awake() override;

    // The points used so far, in placing order (local x, y).
    const std::vector<engine::Vector2>& usedPositions() const { return runtime.usedPositions; }

private:
    engine::Vector2 DrawPosition() const;
    std::shared_ptr<engine::Sprite> NextSprite();

    struct Runtime {
        float minDistSquared = 0;
        engine::Vector2 spawnRange;
        std::vector<engine::Vector2> usedPositions;
        std::vector<std::shared_ptr<engine::Sprite>> currentSprites;
        size_t currentSpriteIndex = 0;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
