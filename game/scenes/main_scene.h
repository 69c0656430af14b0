// The game's two scenes until the endless museum arrives: "MainScene", the entrance
// gallery hung with the newest completed paintings of the feed, and "TopRatedScene",
// the same room hung with the all-time top-rated paintings. Built from engine, player
// and network types; needs no asset files and never waits on the server.
#pragma once

namespace game {

// Registers both scenes' builders with the SceneManager (idempotent).
void RegisterMainScenes();

}  // namespace game
