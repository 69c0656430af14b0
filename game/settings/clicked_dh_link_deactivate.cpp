/*
 * Switches its object off in Awake if the setting is already on; later changes are not followed.
 */
#include "game/settings/clicked_dh_link_deactivate.h"

#include "engine/core/game_object.h"
#include "game/settings/settings_manager.h"

namespace game {

void ClickedDhLinkDeactivate::Awake() {
    if (SettingsManager::ClickedDhLink()) gameObject()->SetActive(false);
}

}  // namespace game
