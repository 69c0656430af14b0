// SpriteRenderer: draws a Sprite as a quad in its object's local xy plane, tinted by
// `color`, visible from both sides. Sprite renderers that share a material are batched:
// thousands of them with different textures cost a handful of draws. Transparent ones
// draw in sortingOrder, then back to front. Main thread only.
#pragma once

#include <memory>

#include "engine/math/color.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteRenderer : public Clonable<SpriteRenderer, Renderer> {
public:
    // Starts with the shared "Sprites/Default" material.
    SpriteRenderer();

    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;

    Bounds bounds() const override;
    void Submit(RenderQueueBuilder& builder, const Camera& camera) override;

    // The material every sprite renderer starts with.
    static const std::shared_ptr<Material>& DefaultMaterial();
};

}  // namespace engine
