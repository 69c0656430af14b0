// The top-rated scene's building: a start hall round x = -30 where the player arrives,
// with the way back to the museum behind and the title of the chosen period ahead over
// the mouth of a long gallery that runs along +x. The gallery is a line of identical
// 10-long segments, open at both ends, that the top-rated spawner places at (10 i, 0, 0);
// each one ends in a pilaster at its -x end, so the line reads as bays of one hall.
// Architecture and anchors only; depends on the shared room shapes and the Localizer,
// nothing of the spawner, portals or canvases.
#pragma once

#include "engine/core/scene_manager.h"
#include "engine/math/vector.h"
#include "game/scenes/rooms/room_kit.h"

namespace game {

struct TopRatedRooms {
    static constexpr float SEGMENT = 10;       // segment length along x, and their spacing
    static constexpr float HALF_WIDTH = 5;     // outer faces of a segment's side walls
    static constexpr float HEIGHT = 5;
    static constexpr float HALL_START_X = -39;  // the start hall's outer west face
    static constexpr float HALL_HEIGHT = 7;
    static constexpr float HALL_HALF_WIDTH = 7;
    static constexpr engine::Vector3 PLAYER_START{-30, 0.05f, 0};
    static constexpr int SEGMENT_MOUNTS = 4;
};

struct TopRatedArchitecture {
    engine::Transform* root = nullptr;         // the start hall
    engine::Transform* playerStart = nullptr;  // looking down the gallery (+x)
    engine::Transform* returnPortal = nullptr; // on the floor against the west wall, facing +x
    engine::Transform* titleSign = nullptr;    // face of the title plate over the gallery's mouth
    engine::TextLabel* periodText = nullptr;   // the plate's lower line: the period's title
};

TopRatedArchitecture BuildTopRatedArchitecture(engine::Scene scene);

// An inactive segment (root at its middle, on the floor) in the scene being built, with
// its mounts in rank order: facing pairs from the -x end, the left wall (walking +x) first.
MountedRoom BuildTopRatedRoomTemplate();

}  // namespace game
