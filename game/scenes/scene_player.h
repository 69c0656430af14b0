// What every walkable scene needs besides its architecture: the input registry and the
// sound manager, the walking player with its crosshair and interaction prompt, the
// settings screen it opens, the sky, the stored dark mode, and the opening fade.
// Depends on the engine, the player and the settings; nothing of the galleries.
#pragma once

#include "engine/core/scene_manager.h"
#include "engine/math/vector.h"

namespace game {

class Player;
class PlayerUI;

struct ScenePlayer {
    Player* player = nullptr;
    PlayerUI* hud = nullptr;
};

// Makes sure the input registry and the sound manager exist (loading the saved control
// overrides), then builds the player at `position` turned `yawDegrees` about up (0 looks along +z).
ScenePlayer BuildScenePlayer(engine::Scene scene, engine::Vector3 position, float yawDegrees = 0);

// The settings screen the player opens on Cancel, following dark mode.
void BuildSettingsScreen(Player& player);

// The fade from black as the scene opens; build it last so it draws over everything.
void BuildSceneFade(engine::Scene scene);

}  // namespace game
