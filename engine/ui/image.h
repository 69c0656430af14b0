// Image: a sprite (or plain colour) filling an element's rectangle, tinted by its colour.
// Sliced images keep their corners at a fixed size and stretch the middle (rounded panels
// and buttons); preserveAspect letterboxes a simple image. Main thread only.
// Depends on Graphic and the render module's sprites.
#pragma once

#include <memory>

#include "engine/math/vector.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class ImageType { Simple, Sliced };

class Image : public Clonable<Image, Graphic> {
public:
    std::shared_ptr<Sprite> sprite;  // null: the colour alone
    // Drawn instead of `sprite` while set (a button's sprite-swap states use it, so the
    // image's own sprite stays what it was given).
    std::shared_ptr<Sprite> overrideSprite;
    // What is drawn: the override, else the sprite.
    const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
    ImageType type = ImageType::Simple;
    // Sliced: the sprite's unstretched margins in sprite pixels (left, bottom, right, top).
    Vector4 border;
    // Sliced: sprite pixels per canvas unit for the margins (2 draws corners at half size).
    float pixelsPerUnitMultiplier = 1;
    bool preserveAspect = false;
    // Texture rectangle override in 0..1 (a part of the sprite), used when set.
    bool useUvRect = false;
    Rect uvRect{0, 0, 1, 1};

    void PopulateMesh(UIMeshBuilder& builder) override;
    bool AppendDrawKey(UIDrawKey& key) const override;
    // The sprite's size in canvas units (its pixels), or (0, 0) without one.
    Vector2 NativeSize() const;
    void SetNativeSize();
};

}  // namespace engine
