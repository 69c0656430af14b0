/*
 * Recolours a whole figure by walking the renderers found from mainRenderer's object and handing
 * each one's material to DarkModeMatColorSwapper::Recolor, so figures and single blocks share one
 * pair of colours.
 */
#include "game/settings/dark_mode_skinned_color_swapper.h"

#include "engine/core/game_object.h"
#include "game/settings/dark_mode_mat_color_swapper.h"

namespace game {

void DarkModeSkinnedColorSwapper::HandleDarkModeChanged(bool isDarkMode) {
    engine::Renderer* root = mainRenderer.Get();
    if (!root) return;
    // The true argument takes in inactive parts, which then have the right colours when they are
    // shown later.
    for (engine::Renderer* r : root->gameObject()->GetComponentsInChildren<engine::Renderer>(true))
        if (r->sharedMaterial()) DarkModeMatColorSwapper::Recolor(*r->material(), isDarkMode);
}

void DarkModeSkinnedColorSwapper::RemapRefs(const engine::RefRemap& remap) {
    DarkModeFollower::RemapRefs(remap);
    remap(mainRenderer);
}

}  // namespace game
