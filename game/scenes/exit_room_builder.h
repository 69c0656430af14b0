// Builders of the exit room and the game-over screen. The exit room stands on the
// parkour tower's top: a low-walled roof under a dome of club lights that change colour
// on the beat of its track. The game-over screen is a full-screen overlay on top of
// everything, with the localised title. Depends on the exit room, club lights and
// game-over kinds, the sound library, the localiser and the engine's meshes and UI;
// the scenes call it.
#pragma once

#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"

namespace game {

class TheExitManager;
class GameOverUI;

// The exit room on a square roof of `width` whose centre is `floorCentre` (its top face).
TheExitManager* BuildExitRoom(engine::Transform& floorCentre, float width);
// The game-over screen, hidden until shown; connects the player's game over to it.
GameOverUI* BuildGameOverScreen(engine::Scene scene);

}  // namespace game
