/*
 * Words the second activity line according to whether a theme exists.
 */
#include "game/frame/platform_hooks.h"

#include "game/net/art_networking.h"

namespace game {

std::string DiscordController::Line2() { return ArtNetworking::HasTheme() ? "Gallery of the Week" : ""; }

}  // namespace game
