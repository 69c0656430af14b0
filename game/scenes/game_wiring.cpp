// The game's connections between systems, made on live instances.
#include "game/scenes/game_wiring.h"

#include <functional>
#include <string>
#include <utility>

#include "game/frame/platform_hooks.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"
#include "game/player/controls_ui.h"
#include "game/player/input_util.h"
#include "game/player/player.h"
#include "game/player/player_services.h"
#include "game/settings/dark_mode_settings.h"
#include "game/settings/settings_ui.h"
#include "game/settings/settings_ui_services.h"

namespace game {

void WireGameSystems(engine::Engine& eng) {
    // The presence line names the weekly gallery while a theme is selected.
    if (DiscordController* presence = DiscordController::Instance())
        presence->weeklyThemeShown = [] { return ArtNetworking::HasTheme(); };

    // The player reports what it is doing; the presence controller shows it. Looked up
    // on each report: the controller may have been replaced, or be gone while quitting.
    PlayerServices& services = PlayerServices::Of(eng);
    services.presence = [](const std::string& activity) {
        DiscordController* presence = DiscordController::Instance();
        if (!presence) return;
        if (activity == "painting") presence->SetIsPainting();
        else presence->SetExploringTheGallery();
    };

    // The walking player opens the settings screen in its in-world form.
    services.openSettingsScreen = [](engine::Component& screen, std::function<void()> exit) {
        if (auto* settings = dynamic_cast<SettingsUI*>(&screen)) settings->Open(false, std::move(exit));
        else if (exit) exit();
    };
    SettingsUIServices& settings = SettingsUIServices::Of(eng);
    // Escape during a rebind belongs to the rebind, not to the screen behind it.
    settings.cancelPressed = [] { return InputUtil::Cancel.WasPressed() && !ControlsUI::ConsumesCancel(); };
    settings.returnToEntrance = [] {
        if (Player* player = Player::instance.Get()) player->ReturnToEntrance();
    };
    // The login stays; only the cached record of the user goes.
    settings.resetForRestart = [] { LoginManager::ClearUserRecord(); };
    // The dark-mode box stores the choice and switches the scene at once.
    settings.setDarkMode = [](bool dark) { DarkModeSettings::Apply(dark); };
    // The controls page fills the settings screen's page the first time it is shown.
    settings.buildControlsPage = [](engine::RectTransform& page) { ControlsUI::Build(page.transform()); };
}

}  // namespace game
