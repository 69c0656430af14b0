// The game's connections between systems, made on live instances.
#include "game/scenes/game_wiring.h"

#include <string>

#include "game/frame/platform_hooks.h"
#include "game/net/art_networking.h"
#include "game/player/player_services.h"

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
}

}  // namespace game
