// Decoration sprites scattered over a wall.
#include "game/gallery/wall_decoration_spawner.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/render/sprite_renderer.h"
#include "game/frame/random_extensions.h"

namespace game {

// Scatters sprites as children of this object, within half of spawnDimensions either side of its
// origin. For each one, DrawPosition picks a spot against the positions used so far and NextSprite
// deals out the image; the spot is then recorded so that later draws keep away from it.
void WallDecorationSpawner::Awake() {
    runtime.spawnRange = spawnDimensions * 0.5f;
    runtime.minDistSquared = minDistanceBetweenDecorations * minDistanceBetweenDecorations;
    runtime.currentSprites = decorationSprites;
    runtime.currentSpriteIndex = 0;
    runtime.usedPositions.clear();
    // NextSprite indexes the list unchecked, so an empty one must never reach the loop.
    if (decorationSprites.empty()) return;  // nothing to show

    for (int placed = 0; placed < decorationCount; ++placed) {
        engine::Vector2 p = DrawPosition();
        engine::GameObject* go = engine::GameObject::Create("Decoration " + std::to_string(placed), transform());
        go->layer = gameObject()->layer;
        go->transform()->SetLocalPosition({p.x, p.y, 0});
        auto* sr = go->AddComponent<engine::SpriteRenderer>();
        if (decorationMaterial) sr->SetSharedMaterial(decorationMaterial);
        sr->sprite = NextSprite();
        runtime.usedPositions.push_back(p);
    }
}

engine::Vector2 WallDecorationSpawner::DrawPosition() const {
    engine::Vector2 p;
    // The cap on draws ensures an end even on a wall too crowded to keep the distance.
    for (int draw = 0; draw < MAX_POSITION_DRAWS; ++draw) {
        p = {engine::Random::Range(-runtime.spawnRange.x, runtime.spawnRange.x),
             engine::Random::Range(-runtime.spawnRange.y, runtime.spawnRange.y)};
        bool tooClose = false;
        // Squared lengths are compared, so no root is needed; a spot at exactly the minimum
        // distance is accepted.
        for (engine::Vector2 used : runtime.usedPositions)
            if ((used - p).SqrMagnitude() < runtime.minDistSquared) {
                tooClose = true;
                break;
            }
        if (!tooClose) break;
    }
    return p;  // the last draw when none kept its distance
}

// Steps before it reads: with three sprites the first two calls give entries 1 and 2, and the
// third shuffles a fresh copy and gives its entry 0.
std::shared_ptr<engine::Sprite> WallDecorationSpawner::NextSprite() {
    ++runtime.currentSpriteIndex;
    if (runtime.currentSpriteIndex >= runtime.currentSprites.size()) {
        runtime.currentSprites = decorationSprites;
        RandomExtensions::Shuffle(runtime.currentSprites);
        runtime.currentSpriteIndex = 0;
    }
    return runtime.currentSprites[runtime.currentSpriteIndex];
}

}  // namespace game
