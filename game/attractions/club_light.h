// ClubLight: one light of the exit room's dome. Its colour changes by swapping its
// renderer's material for the one of that colour from a cache shared by every light, so
// all lights of one colour draw with one material and a beat costs no new materials
// after the first few. The cache lives for the whole run and never shrinks.
// Main thread only. Depends on the engine's renderers and materials only.
#pragma once

#include <map>
#include <memory>
#include <tuple>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace game {

class ClubLight : public engine::Clonable<ClubLight> {
public:
    engine::Ref<engine::Transform> mainT;
    engine::Ref<engine::Renderer> mainRenderer;

    struct ColorLess {
        bool operator()(const engine::Color& a, const engine::Color& b) const {
            return std::tie(a.r, a.g, a.b, a.a) < std::tie(b.r, b.g, b.b, b.a);
        }
    };
    using ColorCache = std::map<engine::Color, std::shared_ptr<engine::Material>, ColorLess>;
    static ColorCache& colorMatCache();

    void SetColor(engine::Color color);
    // The cached material of exactly `color`, or a copy of `baseMat` with "_Color" set
    // to it, cached from now on.
    static std::shared_ptr<engine::Material> GetMatForColor(engine::Color color, const engine::Material& baseMat);

    void RemapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
