// SuperCubeManager: gives an outlined block a material made for its size (the outline
// shader needs the block's scale), from a cache keyed by scale that the whole run
// shares, so blocks of one size share one material. The eight common sizes are made
// ahead, once per run, when the player is created. The materials follow dark mode.
// Main thread only. Depends on the engine's renderers and materials and the game's
// outline shader by name.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <tuple>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace game {

class SuperCubeManager : public engine::Clonable<SuperCubeManager> {
public:
    engine::Ref<engine::Renderer> mainRenderer;

    static constexpr std::array<engine::Vector4, 8> COMMON_SCALES{{{2.5f, 3.5f, 0.25f, 1},
                                                                   {1, 4, 8, 1},
                                                                   {5, 4, 5, 1},
                                                                   {4.8f, 1, 4.8f, 1},
                                                                   {1, 4, 4, 1},
                                                                   {10.22f, 8, 0.5f, 1},
                                                                   {12.7f, 4.84f, 2, 1},
                                                                   {5.8f, 8, 0.5f, 1}}};
    static constexpr float OUTLINE_WIDTH = 0.045f;
    static constexpr float PAPER_GREY = 235.0f / 255.0f;
    inline static bool commonsCached = false;

    struct ScaleLess {
        bool operator()(const engine::Vector4& a, const engine::Vector4& b) const {
            return std::tie(a.x, a.y, a.z, a.w) < std::tie(b.x, b.y, b.z, b.w);
        }
    };
    using ScaleCache = std::map<engine::Vector4, std::shared_ptr<engine::Material>, ScaleLess>;
    static ScaleCache& colorMatCache();

    void Awake() override;
    static std::shared_ptr<engine::Material> GetMatForScale(engine::Vector4 scale, const engine::Material& baseMat);
    static void CacheCommonScales();

    void RemapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
