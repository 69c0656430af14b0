// DrawingBrush: one brush dab, a small textured quad placed just in front of a canvas
// while a stroke is in progress (the player sees these until the stroke is baked). Dabs
// of one colour and tip texture share one material from a cache that lives for the whole
// run, so a stroke of any length uses one material. The dab also remembers its colour and
// tip so the bake can paint it without reading the material back.
// Main thread only. Depends on the engine's renderers and materials only.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace game {

class DrawingBrush : public engine::Clonable<DrawingBrush> {
public:
    engine::Ref<engine::Renderer> mainRenderer;  // the dab's renderer (a quad)
    // The renderer's template material, taken before the first colour is set, so that
    // every cached material is a copy of the template and not of another cached one.
    std::shared_ptr<engine::Material> baseMaterial;
    engine::Color color = engine::Color::White();
    std::shared_ptr<engine::Texture> texture;

    void SetColorAndTexture(engine::Color c, std::shared_ptr<engine::Texture> tex);
    // The cached material for (c, tex), made from `baseMat` on first use. Colours compare
    // exactly, textures by identity.
    static std::shared_ptr<engine::Material> GetMatForColorAndTex(engine::Color c, const std::shared_ptr<engine::Texture>& tex,
                                                                  const engine::Material& baseMat);
    static size_t CachedMaterialCount();

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainRenderer);
    }
};

}  // namespace game
