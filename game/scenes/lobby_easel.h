// The easel by the entrance of "MainScene": a wooden stand a few steps to the right of
// where the player starts, clear of the view down the room and turned to face the
// player, holding a blank gallery canvas that anyone can paint as a new step-one
// painting. Once painted and sent it stays locked with the painting on it for the rest
// of the visit.
// Depends on the engine, the gallery canvas template and the room's measures.
#pragma once

#include "engine/core/scene_manager.h"
#include "engine/math/vector.h"

namespace game {

class GalleryPaintingCanvas;

// The foot of the easel and the way it faces (degrees about +y; the canvas's forward
// axis, into the painting, points along it).
inline constexpr engine::Vector3 LOBBY_EASEL_POSITION{4.0f, 0, -3.2f};
inline constexpr float LOBBY_EASEL_YAW = 70.0f;
// Height of the painting's centre above the floor: level with the player's eye.
inline constexpr float LOBBY_EASEL_CANVAS_HEIGHT = 1.75f;

GalleryPaintingCanvas* BuildLobbyEasel(engine::Scene scene);

}  // namespace game
