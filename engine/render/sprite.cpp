// Sprites. See sprite.h.
#include "engine/render/sprite.h"

#include <algorithm>

namespace engine {

// The size and pivot are turned into corners here, once. A 200 × 100 rect with pivot (0.5, 0) at
// 100 pixels per unit runs from (-1, 0) to (1, 1).
std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->tex = std::move(texture);
    s->pixelRect = rect;
    s->pivotN = pivot;
    // Zero, negative and NaN values all fail this test and become 100, so the divisions below stay
    // finite.
    s->ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    s->cornerMin = {-s->pivotN.x * rect.width / s->ppu, -s->pivotN.y * rect.height / s->ppu};
    s->cornerMax = {(1 - s->pivotN.x) * rect.width / s->ppu, (1 - s->pivotN.y) * rect.height / s->ppu};
    if (s->tex) s->name = s->tex->name;
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, float pixelsPerUnit) {
    // The size is read before the pointer is moved into the call below. Without a texture the rect
    // is a single pixel.
    Rect r = texture ? Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()))
                     : Rect(0, 0, 1, 1);
    return Create(std::move(texture), r, {0.5f, 0.5f}, pixelsPerUnit);
}

Bounds Sprite::bounds() const {
    Bounds b;
    b.SetMinMax(Vector3(localMin(), 0), Vector3(localMax(), 0));
    return b;
}

Vector2 Sprite::uvMin() const {
    if (!tex) return {0, 0};
    return {pixelRect.x / tex->width(), pixelRect.y / tex->height()};
}

Vector2 Sprite::uvMax() const {
    if (!tex) return {1, 1};
    return {pixelRect.xMax() / tex->width(), pixelRect.yMax() / tex->height()};
}

}  // namespace engine
