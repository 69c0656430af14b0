/*
 * Writes a face and an outline colour to the renderer's material; the static Recolor holds the
 * colour choice so that other code can apply the same pair.
 */
#include "game/settings/dark_mode_mat_color_swapper.h"

namespace game {

void DarkModeMatColorSwapper::Recolor(engine::Material& material, bool isDarkMode) {
    material.SetColor("_Color", isDarkMode ? engine::Color::Black() : LIGHT_MODE_COLOR);
    material.SetColor("_Outline_Color", isDarkMode ? engine::Color::White() : engine::Color::Black());
}

void DarkModeMatColorSwapper::HandleDarkModeChanged(bool isDarkMode) {
    engine::Renderer* r = mainRenderer.Get();
    // A renderer without a shared material is left alone, so the material() result below is
    // dereferenced only when there is one to work from.
    if (!r || !r->sharedMaterial()) return;
    Recolor(*r->material(), isDarkMode);
}

void DarkModeMatColorSwapper::RemapRefs(const engine::RefRemap& remap) {
    DarkModeFollower::RemapRefs(remap);
    remap(mainRenderer);
}

}  // namespace game
