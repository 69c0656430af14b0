// The game's two scenes until the endless museum arrives: "MainScene", the entrance
// gallery hung with the newest completed paintings of the feed and with a blank canvas on
// an easel by the door that the player can paint, and "TopRatedScene", the same room
// hung with the all-time top-rated paintings. Built from engine, player, network, canvas
// and painting-mode types; needs no asset files and never waits on the server.
#pragma once

namespace game {

// Registers both scenes' builders with the SceneManager (idempotent).
void RegisterMainScenes();

}  // namespace game
