// Builds the parkour room's climb into its template: a tower in the middle of the cell,
// the spiral system with its step block, the timer sign at the tower's foot and the
// timer on screen; and on the tower's top the exit room (exit_room_builder.h), the
// reward of the climb. Depends on the parkour system, the exit room builder, the
// architecture blocks and the engine's UI; the scenes call it.
#pragma once

#include "engine/core/transform.h"

namespace game {

class ParkourSprialSystem;

// The climb under `parkourRoomRoot` (the parkour room template's root).
ParkourSprialSystem* BuildParkourClimb(engine::Transform& parkourRoomRoot);

}  // namespace game
