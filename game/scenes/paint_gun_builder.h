// Builds the player's paint gun (its on-screen picture with muzzle smoke and colour dot,
// aimed along the player's view) and grenade thrower with the grenade template, and
// connects them to the player's controls. The gun starts put away.
// Depends on the attractions, the player and the engine's UI, physics and render types.
#pragma once

#include "engine/core/scene_manager.h"

namespace game {

class DrawingUI;
class GrenadeThrower;
class PaintGun;
class Player;

struct PaintGunRig {
    PaintGun* gun = nullptr;
    GrenadeThrower* thrower = nullptr;
};

// `drawingUI` gives the gun its keyboard colour families (none: the default palette).
PaintGunRig BuildPaintGun(engine::Scene scene, Player& player, DrawingUI* drawingUI = nullptr);

// What the gun's shots and the grenade's rays can reach: everything solid but the player,
// the splats themselves and the interface.
uint32_t PaintShotMask();

}  // namespace game
