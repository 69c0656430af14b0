// The entrance rooms' shape, shared by "MainScene" and "TopRatedScene": a gallery of
// outlined white blocks with six framed canvases on its walls, a title over the far
// wall, the walking player at the entrance facing the far wall, the crosshair and
// interaction prompt, and the opening fade. What hangs on the canvases is the scene's
// business (LobbyGallery).
// Depends on the engine, the player and the frame's fade; nothing of the network.
#pragma once

#include <string>
#include <vector>

#include "engine/core/scene_manager.h"
#include "engine/math/vector.h"

namespace game {

class LobbyCanvas;
class Player;
class PromptHud;

// Where the player starts: just inside the entrance, looking down the room (+z).
inline constexpr engine::Vector3 LOBBY_START{0, 0.05f, -4.6f};
inline constexpr int LOBBY_CANVAS_COUNT = 6;

struct LobbyRoom {
    Player* player = nullptr;
    PromptHud* hud = nullptr;
    // Far wall left to right, then the right wall, then the left wall, nearest first.
    std::vector<LobbyCanvas*> canvases;
};

// Builds the room into `scene`; `title` is shown over the far wall.
LobbyRoom BuildLobbyRoom(engine::Scene scene, const std::string& title);

}  // namespace game
