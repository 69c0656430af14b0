// How the player drives the attractions: the paint gun's and then the grenade thrower's
// per-frame controls, a clean splat ring for each new player (each newly loaded scene),
// and the gun put away before a canvas opens. Connecting twice adds nothing.
// Main thread only. Depends on the player's services and the attractions' own types.
#pragma once

#include "game/player/player_services.h"

namespace game {

void ConnectAttractionsToPlayer(PlayerServices& services);

}  // namespace game
