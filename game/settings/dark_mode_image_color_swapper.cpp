/*
 * Gives the referenced image its colour for the mode it is told, and does nothing while the
 * reference is empty.
 */
#include "game/settings/dark_mode_image_color_swapper.h"

namespace game {

void DarkModeImageColorSwapper::HandleDarkModeChanged(bool isDarkMode) {
    if (engine::Image* t = mainImage.Get()) t->color = isDarkMode ? darkModeColor : lightModeColor;
}

void DarkModeImageColorSwapper::RemapRefs(const engine::RefRemap& remap) {
    DarkModeFollower::RemapRefs(remap);
    remap(mainImage);
}

}  // namespace game
