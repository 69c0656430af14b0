// Sprite: a rectangle of a texture shown as a flat quad, with a pivot and a scale given
// in texture pixels per world unit (a 512-pixel canvas at 512 pixels per unit is one unit
// across). An asset shared by renderers and interface images. No scene dependency.
#pragma once

#include <memory>
#include <string>

#include "engine/math/vector.h"
#include "engine/render/bounds.h"
#include "engine/render/rect.h"
#include "engine/render/texture.h"

namespace engine {

class Sprite {
public:
    // rect in texture pixels (lower-left origin); pivot normalised within the rect
    // ((0.5, 0.5) is the centre). A null texture makes a white sprite of the rect's size.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);
    // The whole texture, pivot at the centre.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, float pixelsPerUnit = 100.0f);

    std::string name;
    const std::shared_ptr<Texture2D>& texture() const { return tex; }
    Rect rect() const { return pixelRect; }
    Rect textureRect() const { return pixelRect; }
    // Normalised pivot, and the same in pixels from the rect's lower-left corner.
    Vector2 pivotNormalized() const { return pivotN; }
    Vector2 pivot() const { return {pivotN.x * pixelRect.width, pivotN.y * pixelRect.height}; }
    float pixelsPerUnit() const { return ppu; }
    // Local-space corners: lower-left and upper-right, in world units around the pivot.
    // Worked out once in Create: sprite renderers read them every frame.
    Vector2 localMin() const { return cornerMin; }
    Vector2 localMax() const { return cornerMax; }
    Bounds bounds() const;
    // Texture coordinates of the rect: lower-left and upper-right.
    Vector2 uvMin() const;
    Vector2 uvMax() const;

private:
    std::shared_ptr<Texture2D> tex;
    Rect pixelRect;
    Vector2 pivotN{0.5f, 0.5f};
    float ppu = 100.0f;
    // What the pose above gives (an empty rect here).
    Vector2 cornerMin{-0.0f, -0.0f};
    Vector2 cornerMax{0.0f, 0.0f};
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace engine
