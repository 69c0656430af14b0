// DarkModeSkinnedColorSwapper: the colours of DarkModeMatColorSwapper on every material of
// a figure: the renderer it names and every renderer below it (a figure is drawn as one
// renderer per part). Each part's own material instance changes, never a shared one.
// It starts listening on its first frame. Depends on DarkModeMatColorSwapper only.
#pragma once

#include "engine/core/ref.h"
#include "engine/render/renderer.h"
#include "game/settings/dark_mode_follower.h"

namespace game {

class DarkModeSkinnedColorSwapper : public engine::Clonable<DarkModeSkinnedColorSwapper, DarkModeFollower> {
public:
    engine::Ref<engine::Renderer> mainRenderer;

    void Start() override { Follow(); }
    void HandleDarkModeChanged(bool isDarkMode) override;
    void RemapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
