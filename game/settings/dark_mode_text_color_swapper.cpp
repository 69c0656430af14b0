/*
 * Gives the referenced label its colour for the mode it is told, and does nothing while the
 * reference is empty.
 */
#include "game/settings/dark_mode_text_color_swapper.h"

namespace game {

void DarkModeTextColorSwapper::HandleDarkModeChanged(bool isDarkMode) {
    if (engine::TextLabel* t = mainText.Get()) t->color = isDarkMode ? darkModeColor : lightModeColor;
}

void DarkModeTextColorSwapper::RemapRefs(const engine::RefRemap& remap) {
    DarkModeFollower::RemapRefs(remap);
    remap(mainText);
}

}  // namespace game
