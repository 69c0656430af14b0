// The spiral of decorative splats.
#include "game/attractions/paint_splat_generator.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/render/sprite_renderer.h"
#include "game/attractions/splat_sprites.h"
#include "game/frame/angle_util.h"
#include "game/player/player.h"

namespace game {

// Runs once and keeps nothing to update: it settles the centre, the shape pool and the brush
// colours first, then creates one child object per splat. The loop index sets both the angle and
// the sorting order, while radius, turn, shape and colour are drawn at random for each splat. With
// no player, or no brush colours, the splats come out white.
void PaintSplatGenerator::Start() {
    engine::Transform* centre = spawnCenter ? spawnCenter.Get() : transform();
    SplatSprites& shapes = SplatSprites::Instance();
    const std::vector<int>& pool = splatSprites.empty() ? shapes.sprites : splatSprites;
    Player* player = Player::instance.Get();
    const std::vector<engine::Color> colors = player ? player->BrushColors() : std::vector<engine::Color>{};
    for (int i = 0; i < splatCount; ++i) {
        engine::GameObject* go = engine::GameObject::Create("Splat", centre);
        // The cast keeps this from being an integer division, which would give 0 for every splat.
        // With 40 splats the step is 900 / 40 = 22.5 degrees, so splat 16 is back at a full turn.
        const double angle = static_cast<double>(i) / splatCount * SPIRAL_DEGREES;
        const engine::Vector2 p = AngleUtil::PolarToCartesian(angle, engine::Random::Range(radiusMin, radiusMax));
        go->transform()->SetLocalPosition({p.x, 0, p.y * xyRatio});
        go->transform()->SetLocalRotation(
            engine::Quaternion::Euler(270, static_cast<float>(engine::Random::Range(0, 360)), 0));
        auto* sr = go->AddComponent<engine::SpriteRenderer>();
        // An empty pool falls back to shape 0, since there is nothing to index.
        const int shape =
            pool.empty() ? 0 : pool[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pool.size())))];
        sr->sprite = shapes.SpriteOf(shape);
        sr->color = colors.empty()
                        ? engine::Color(1, 1, 1, 1)
                        : colors[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(colors.size())))];
        sr->sortingOrder = i;
    }
}

}  // namespace game
