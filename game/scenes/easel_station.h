// The player's easel station: a shaft in the floor with the lift, the easel standing
// on it with the player's draft canvas, the black overlay over the shaft that darkens
// the easel as it sinks, and the lever beside the shaft that changes the draft slot.
// The station sinks out of sight until the player comes near. The floor the station
// stands in must leave EASEL_STATION_HOLE open around the pose (a floor without the hole
// only hides the sunk easel); a lid on the hole keeps the player from falling in.
// Depends on the gallery's easel, lever and elevator, the canvas template, the
// museum's architecture blocks and the sound library; nothing of the other scenes.
#pragma once

#include "engine/core/scene_manager.h"
#include "engine/math/vector.h"

namespace game {

class EaselPaintingCanvas;

// Where the station stands: the centre of the shaft's opening, at floor height, and the
// way the easel faces (degrees about +y; the canvas's forward axis, into the painting,
// points along the station's +z turned by this).
struct EaselStationPose {
    engine::Vector3 position;
    float yaw = 0;
};

// The opening of the shaft (x across the easel, z along its view), world units.
inline constexpr engine::Vector2 EASEL_STATION_HOLE{2.6f, 1.8f};
// Height of the painting's centre above the floor when the easel is up.
inline constexpr float EASEL_STATION_CANVAS_HEIGHT = 1.75f;
// How far below the floor the sunk easel waits (local height of the lift).
inline constexpr float EASEL_STATION_DOWN_HEIGHT = -8.6f;
// Seconds of one move of the lift.
inline constexpr float EASEL_STATION_MOVE_TIME = 2.5f;

// Builds the station and registers the lever's interaction; returns the easel canvas
// (its `easelElevator` and `easelLever` lead to the rest).
EaselPaintingCanvas* BuildEaselStation(engine::Scene scene, const EaselStationPose& pose);

}  // namespace game
