// What the game adds to a running engine before its first frame: the network and sound
// layers, the game's sound clips, the full-screen overlays, the connections between its
// systems (WireGameSystems), and every scene. The program
// decides which server the game talks to (its embedded one, or --server) and which scene
// opens first. Depends on the engine and the game; knows nothing of the server.
#pragma once

#include <string>

#include "engine/core/engine.h"

namespace game {

struct GameStartOptions {
    // Root of the game server ("http://127.0.0.1:8123/"), or empty to keep the configured one.
    std::string serverUrl;
    // False: open no sound device at all (silence; the audio clock stays at 0).
    bool sound = true;
};

// Adds the HTTP and audio systems to `eng`, points the network layer at the server,
// registers the sounds, the overlay renderer and every scene, and wires the systems. Returns false (after
// logging why) when the server address is not usable.
bool InstallGame(engine::Engine& eng, const GameStartOptions& options);

// The scene that opens when no other is asked for.
inline constexpr const char* DEFAULT_SCENE = "MainScene";

}  // namespace game
