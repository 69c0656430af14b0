// WireGameSystems: the one place where the game's systems are connected to each other.
// Lower layers only declare what they call out to (the player's PlayerServices, the
// presence controller's weekly-theme question, the network layer's gallery sources);
// this unit, which may see every layer, fills those in on live instances. The game calls
// it once from InstallGame, before its first frame; tests that need the game's
// connections call it on their own engine. Calling it again on the same engine changes
// nothing. What selects a weekly theme or a top-rated period (the gallery scenes, the
// tools) sets ArtNetworking's two sources itself, since only it knows the selection.
// Depends on the whole game; nothing below the scenes may depend on it.
#pragma once

#include "engine/core/engine.h"

namespace game {

void WireGameSystems(engine::Engine& eng);

}  // namespace game
