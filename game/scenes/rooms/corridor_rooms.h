// The east wing of the museum and the rooms of its three corridors. The wing's hub stands
// in cell (1, 0), through the entrance's east door; in its middle the hall-of-fame
// monument carries the current theme's best paintings, and from its other three sides the
// corridors run: the player's own paintings towards -z, the liked paintings towards +x
// and the galleries of past weeks towards +z. Each corridor starts with a hand-placed
// first room and grows by clones of its room template, 22 apart along its axis.
// Templates are laid out along their local z axis, entered from local -z, with a door at
// both ends; the corridors' spawners turn them (my paintings 180 degrees, liked 90) so
// that local -z always faces back towards the hub. Rooms are architecture and anchors
// only: the spawners, canvases and portals are built elsewhere and set on the anchors.
// Depends on the shared room shapes; nothing of the galleries, portals or the player.
#pragma once

#include <vector>

#include "engine/core/scene_manager.h"
#include "engine/math/vector.h"
#include "game/scenes/rooms/room_kit.h"

namespace game {

struct CorridorRooms {
    static constexpr float LENGTH = RoomKit::CELL;  // along the corridor, door to door
    static constexpr float HALF_WIDTH = 6;          // outer faces of the side walls
    static constexpr int PAINTING_MOUNTS = 8;
    static constexpr int PORTAL_MOUNTS = 6;
    // How the spawners turn each corridor's rooms about the vertical, in degrees.
    static constexpr float MY_PAINTINGS_YAW = 180;
    static constexpr float LIKED_YAW = 90;
    static constexpr float GOTW_YAW = 0;
    static constexpr engine::Vector3 HUB{22, 0, 0};
    static constexpr engine::Vector3 MY_PAINTINGS_FIRST_ROOM{22, 0, -22};
    static constexpr engine::Vector3 LIKED_FIRST_ROOM{44, 0, 0};
    static constexpr engine::Vector3 GOTW_FIRST_ROOM{22, 0, 22};
    static constexpr int HALL_OF_FAME_MOUNTS = 8;
};

struct EastWing {
    engine::Transform* hub = nullptr;  // root of the hub room at cell (1, 0)
    // The corridors' first rooms: root (where the spawner takes its first-room offset)
    // and mounts, 8 canvas mounts each and 6 portal mounts for the galleries of the week.
    MountedRoom myPaintingsFirstRoom;
    MountedRoom likedFirstRoom;
    MountedRoom gotwFirstRoom;
    // Round the monument in the hub, starting with the face towards the entrance.
    std::vector<engine::Transform*> hallOfFameMounts;
};

EastWing BuildEastWing(engine::Scene scene);

// Inactive room templates in the scene being built, for the spawners to clone (a clone
// is activated by whoever makes it). Canvas mounts run in pairs from the entrance end
// (left wall, then right, as seen walking in); portal mounts stand on the floor at the
// foot of each portal, their +z into the room.
MountedRoom BuildMyPaintingsRoomTemplate();
MountedRoom BuildLikedRoomTemplate();
MountedRoom BuildGotwRoomTemplate();

}  // namespace game
