// DarkModeMatColorSwapper: recolours one renderer's own material instance (so no other
// renderer changes with it): paper-white faces with ink outlines in light mode, black faces
// with white outlines in dark mode. It starts listening on its first frame.
// Depends on DarkModeFollower and the engine's renderers only.
#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/settings/dark_mode_follower.h"

namespace game {

class DarkModeMatColorSwapper : public engine::Clonable<DarkModeMatColorSwapper, DarkModeFollower> {
public:
    static constexpr engine::Color LIGHT_MODE_COLOR{235 / 255.0f, 235 / 255.0f, 235 / 255.0f, 1};

    engine::Ref<engine::Renderer> mainRenderer;

    // The two colours of one mode on `material`.
    static void Recolor(engine::Material& material, bool isDarkMode);

    void Start() override { Follow(); }
    void HandleDarkModeChanged(bool isDarkMode) override;
    void RemapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
