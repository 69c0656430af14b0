// Builds the walking player: a body with the character capsule, the first-person
// controller and its wall probe and sounds, the targeting, the touch controls and the
// player itself, and the camera at eye height (under the eye, a rig and a rotater). Scenes (and tests) call it instead of
// wiring the parts by hand. Depends on the player's parts and the engine's object model.
#pragma once

#include "engine/core/scene_manager.h"
#include "engine/math/vector.h"
#include "game/player/player.h"

namespace game {

struct PlayerBuildOptions {
    engine::Vector3 position;
    float yawDegrees = 0;
    PlayerHud* hud = nullptr;
    FPSSounds* sounds = nullptr;  // made, with the standard clips, when none is given
    bool withCamera = true;       // a Camera component on the eye (tests may go without)
};

class PlayerBuilder {
public:
    static constexpr float HEIGHT = 2.0f;
    static constexpr float RADIUS = 0.5f;
    static constexpr float CROUCH_HEIGHT = 1.0f;
    // The player's own layer, left out of its targeting and wall probes.
    static int PlayerLayer();
    static Player* Build(engine::Scene scene, const PlayerBuildOptions& options);
};

}  // namespace game
