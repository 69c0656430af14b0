// The splat atlas: blots with ragged rims and flung droplets, and a horseshoe print.
#include "game/attractions/splat_sprites.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/random.h"

namespace game {

namespace {

constexpr float PI = 3.14159265f;

// Coverage of a blot at (x, y) in a cell of side 1 centred on (0.5, 0.5): a disc whose rim
// wobbles with a few harmonics fixed by `shape`, plus droplets thrown outwards.
float BlotCoverage(int shape, float x, float y) {
    const float dx = x - 0.5f, dy = y - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float a = std::atan2(dy, dx);
    const float s = static_cast<float>(shape);
    const float rim = 0.28f + 0.045f * std::sin(a * (3 + shape % 3) + s * 1.7f) +
                      0.03f * std::sin(a * (7 + shape % 4) + s * 0.9f) + 0.02f * std::sin(a * 13 + s * 2.3f);
    float cover = std::clamp((rim - r) * 90.0f, 0.0f, 1.0f);
    const int drops = 3 + shape % 4;
    for (int i = 0; i < drops; ++i) {
        const float da = (static_cast<float>(i) + 0.37f * s) * 2 * PI / static_cast<float>(drops) + s;
        const float dr = 0.36f + 0.05f * std::sin(s * 3.1f + static_cast<float>(i) * 1.3f);
        const float size = 0.025f + 0.015f * std::fabs(std::sin(s + static_cast<float>(i) * 2.1f));
        const float px = 0.5f + dr * std::cos(da), py = 0.5f + dr * std::sin(da);
        const float d = std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
        cover = std::max(cover, std::clamp((size - d) * 90.0f, 0.0f, 1.0f));
    }
    return cover;
}

// A horseshoe open towards +y (the hoof's toe at -y), as a print pressed in paint.
float HoofCoverage(float x, float y) {
    const float dx = (x - 0.5f) / 0.8f, dy = y - 0.52f;
    const float r = std::sqrt(dx * dx + dy * dy);
    const bool ring = r > 0.2f && r < 0.34f;
    const bool open = dy > 0.12f && std::fabs(dx) < 0.2f;
    const float edge = std::min(r - 0.2f, 0.34f - r);
    return ring && !open ? std::clamp(edge * 60.0f, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

SplatSprites& SplatSprites::Instance() {
    static SplatSprites sprites;
    if (!sprites.atlas) sprites.Build();
    return sprites;
}

void SplatSprites::Build() {
    sprites.clear();
    for (int i = 0; i < SPLAT_SHAPES; ++i) sprites.push_back(i);
    hoofSprite = SPLAT_SHAPES;
    atlas = engine::Texture2D::Create(CELL_PIXELS * CELL_COUNT, CELL_PIXELS);
    atlas->name = "SplatSprites";
    for (int cell = 0; cell < CELL_COUNT; ++cell)
        for (int y = 0; y < CELL_PIXELS; ++y)
            for (int x = 0; x < CELL_PIXELS; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / CELL_PIXELS;
                const float v = (static_cast<float>(y) + 0.5f) / CELL_PIXELS;
                const float cover = cell == hoofSprite ? HoofCoverage(u, v) : BlotCoverage(cell, u, v);
                atlas->SetPixel32(CELL_PIXELS * cell + x, y,
                                  engine::Color32(255, 255, 255, static_cast<uint8_t>(cover * 255.0f + 0.5f)));
            }
    atlas->Apply();
    cellSprites.assign(CELL_COUNT, nullptr);
}

std::shared_ptr<engine::Sprite> SplatSprites::SpriteOf(int sprite) {
    const int cell = std::clamp(sprite, 0, CELL_COUNT - 1);
    auto& made = cellSprites[static_cast<size_t>(cell)];
    if (!made) {
        const engine::Rect rect(static_cast<float>(CELL_PIXELS * cell), 0, CELL_PIXELS, CELL_PIXELS);
        made = engine::Sprite::Create(atlas, rect, {0.5f, 0.5f}, PIXELS_PER_UNIT);
        made->name = "Splat " + std::to_string(cell);
    }
    return made;
}

SplatSprites::Cell SplatSprites::CellOf(int sprite) const {
    const int cell = std::clamp(sprite, 0, CELL_COUNT - 1);
    // Half a texel in from the cell's sides, so filtering never reads a neighbour.
    const float texel = 1.0f / static_cast<float>(CELL_PIXELS * CELL_COUNT);
    const float u0 = static_cast<float>(cell) / CELL_COUNT, u1 = static_cast<float>(cell + 1) / CELL_COUNT;
    return Cell{{u0 + texel * 0.5f, 0.0f}, {u1 - texel * 0.5f, 1.0f}};
}

int SplatSprites::RandomSprite() const {
    if (sprites.empty()) return 0;
    return sprites[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(sprites.size())))];
}

}  // namespace game
