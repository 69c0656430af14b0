// Scenes to look at the attractions on their own (with --scene and --screenshot):
// "AttractionsPreview-SpiderWall" (a painted spider horse walking up a wall),
// "AttractionsPreview-Parkour" (the player on an early step of the spiral, the timer
// running), "AttractionsPreview-ExitRoom" (the player on the tower's top under the light
// dome) and "AttractionsPreview-GameOver" (the game-over screen over a plain room).
// Depends on the attraction builders, the room templates and the scene player.
#pragma once

namespace game {

void RegisterAttractionsPreviewScenes();

}  // namespace game
