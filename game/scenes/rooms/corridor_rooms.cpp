// The east wing's hub with the hall-of-fame monument, and the three corridors' rooms.
// Corridor rooms are narrow (11 wide inside) so that a player walking down one stays
// within the few units either side of its axis that the spawners count as "in the
// corridor"; each corridor has its own look so the three read apart at a glance.
#include "game/scenes/rooms/corridor_rooms.h"

#include <string>

#include "engine/core/game_object.h"
#include "game/scenes/architecture.h"

namespace game {

using namespace engine;

namespace {

using Axis = RoomKit::Axis;

constexpr float HUB_HEIGHT = 6;
constexpr float HUB_SKYLIGHT = 10;
constexpr float MONUMENT_HALF = 3.5f;   // the monument's faces stand this far from the hub's middle
constexpr float MONUMENT_PLINTH = 0.3f;
constexpr float MONUMENT_HEIGHT = 5.2f;
constexpr float MONUMENT_SPACING = 3.5f;  // between the two canvases on a face
constexpr Vector2 DOOR_SIGN{7.5f, 0.9f};
constexpr float DOOR_SIGN_Y = 4.7f;
// Canvas mounts along each side wall, from the entrance end.
constexpr float CANVAS_Z[] = {-7.5f, -2.5f, 2.5f, 7.5f};
constexpr float PORTAL_Z[] = {-6, 0, 6};
constexpr float STAGE_HEIGHT = 0.12f;
constexpr float STAGE_DEPTH = 1.2f;

constexpr float SIDE_FACE = CorridorRooms::HALF_WIDTH - RoomKit::WALL;  // inner faces of the side walls

// Floor, ceiling (open along the middle when `slot` is set), side walls and the two end
// walls with their doors.
void CorridorShell(Transform& root, Vector2 ceilingSlot) {
    const float w = 2 * CorridorRooms::HALF_WIDTH, half = CorridorRooms::LENGTH / 2;
    RoomKit::Slab(root, "Floor", {}, {w, CorridorRooms::LENGTH}, 0, {}, {});
    RoomKit::Slab(root, "Ceiling", {}, {w, CorridorRooms::LENGTH}, RoomKit::HEIGHT + RoomKit::SLAB, {}, ceilingSlot);
    for (float s : {-1.0f, 1.0f}) {
        RoomKit::Wall(root, "End Wall", {0, 0, s * (half - RoomKit::WALL / 2)}, w, RoomKit::HEIGHT, Axis::X, true);
        RoomKit::DoorFrame(root, {0, 0, s * (half - RoomKit::WALL)}, Axis::X, {0, 0, -s});
        RoomKit::Wall(root, "Side Wall", {s * (CorridorRooms::HALF_WIDTH - RoomKit::WALL / 2), 0, 0},
                      CorridorRooms::LENGTH - 2 * RoomKit::WALL, RoomKit::HEIGHT, Axis::Z, false);
    }
}

std::vector<Transform*> CanvasMounts(Transform& root) {
    std::vector<Transform*> mounts;
    for (float z : CANVAS_Z)
        for (float side : {-1.0f, 1.0f})
            mounts.push_back(RoomKit::Mount(root, "Canvas Mount " + std::to_string(mounts.size()),
                                            {side * SIDE_FACE, RoomKit::CANVAS_Y, z}, {-side, 0, 0}));
    return mounts;
}

// Plain walls with a skirting, and two benches to look from. They stand either side of
// the middle line, which stays clear: the door-to-door walk, and the room's middle is
// where the corridor glides a player back to.
MountedRoom MyPaintingsRoom(Transform* root) {
    CorridorShell(*root, {});
    for (float s : {-1.0f, 1.0f}) {
        ArchBlock(*root, "Skirting", {s * (SIDE_FACE - 0.075f), 0.125f, 0}, {0.15f, 0.25f, CorridorRooms::LENGTH - 1});
        ArchBlock(*root, "Bench", {s * 2.2f, 0.225f, 0}, {0.7f, 0.45f, 2.4f});
    }
    return {root, CanvasMounts(*root)};
}

// Pilasters between the canvases and beams across the ceiling above them.
MountedRoom LikedRoom(Transform* root) {
    CorridorShell(*root, {});
    for (float z : {-5.0f, 0.0f, 5.0f}) {
        for (float s : {-1.0f, 1.0f})
            ArchBlock(*root, "Pilaster", {s * (SIDE_FACE - 0.125f), RoomKit::HEIGHT / 2, z}, {0.25f, RoomKit::HEIGHT, 0.6f});
        ArchBlock(*root, "Ceiling Beam", {0, RoomKit::HEIGHT - 0.2f, z}, {2 * SIDE_FACE, 0.4f, 0.6f});
    }
    return {root, CanvasMounts(*root)};
}

// A long roof light down the middle and a low stage under each portal.
MountedRoom GotwRoom(Transform* root) {
    CorridorShell(*root, {3, CorridorRooms::LENGTH - 6});
    MountedRoom room{root, {}};
    for (float z : PORTAL_Z)
        for (float side : {-1.0f, 1.0f}) {
            const float stageX = side * (SIDE_FACE - STAGE_DEPTH / 2);
            ArchBlock(*root, "Portal Stage", {stageX, STAGE_HEIGHT / 2, z}, {STAGE_DEPTH, STAGE_HEIGHT, 2.8f});
            room.mounts.push_back(RoomKit::Anchor(*root, "Portal Mount " + std::to_string(room.mounts.size()),
                                                  {stageX, STAGE_HEIGHT, z}, {-side, 0, 0}));
        }
    return room;
}

MountedRoom Template(const char* name, MountedRoom (*build)(Transform*)) {
    MountedRoom room = build(RoomKit::Root(name, {}, 0));
    room.root->gameObject()->SetActive(false);
    return room;
}

// Two canvases on each face of the monument, left then right as seen from in front of it,
// and the hall's name over them.
std::vector<Transform*> BuildMonument(Transform& hub) {
    const float coreHeight = MONUMENT_HEIGHT - MONUMENT_PLINTH;
    ArchBlock(hub, "Monument Plinth", {0, MONUMENT_PLINTH / 2, 0},
              {2 * MONUMENT_HALF + 0.4f, MONUMENT_PLINTH, 2 * MONUMENT_HALF + 0.4f});
    ArchBlock(hub, "Monument", {0, MONUMENT_PLINTH + coreHeight / 2, 0}, {2 * MONUMENT_HALF, coreHeight, 2 * MONUMENT_HALF});
    ArchBlock(hub, "Monument Cornice", {0, MONUMENT_HEIGHT + 0.175f, 0},
              {2 * MONUMENT_HALF + 0.6f, 0.35f, 2 * MONUMENT_HALF + 0.6f});
    std::vector<Transform*> mounts;
    const Vector3 faces[] = {Vector3::Left(), Vector3::Forward(), Vector3::Right(), Vector3::Back()};
    for (Vector3 n : faces) {
        const Vector3 face = n * MONUMENT_HALF;
        const Vector3 right = Vector3::Cross(Vector3::Up(), -n);  // as seen by someone facing the face
        for (float s : {-1.0f, 1.0f})
            mounts.push_back(RoomKit::Mount(hub, "Hall Of Fame Mount " + std::to_string(mounts.size()),
                                            face + right * (s * MONUMENT_SPACING / 2) + Vector3{0, RoomKit::CANVAS_Y, 0}, n));
        // High enough to clear the signs that stand over the canvases.
        RoomKit::Sign(hub, "hall_of_fame", face + Vector3{0, 4.45f, 0}, n, {6.4f, 0.7f}, 56);
    }
    return mounts;
}

Transform* BuildHub(Scene scene) {
    Transform* hub = RoomKit::Root(scene, "East Wing Hub", CorridorRooms::HUB, 0);
    const float c = RoomKit::CELL, edge = RoomKit::HALF_CELL - RoomKit::WALL / 2;
    RoomKit::Slab(*hub, "Floor", {}, {c, c}, 0, {}, {});
    RoomKit::Slab(*hub, "Ceiling", {}, {c, c}, HUB_HEIGHT + RoomKit::SLAB, {}, {HUB_SKYLIGHT, HUB_SKYLIGHT});
    RoomKit::SkylightFrame(*hub, {}, HUB_SKYLIGHT, HUB_HEIGHT + RoomKit::SLAB);
    struct Side {
        Vector3 out;
        const char* signKey;
    };
    // West back to the entrance; the corridors south, east and north.
    const Side sides[] = {{Vector3::Left(), "main_gallery"},
                          {Vector3::Back(), "my_paintings"},
                          {Vector3::Right(), "my_likes"},
                          {Vector3::Forward(), "gallery_of_the_week"}};
    for (const Side& side : sides) {
        const bool alongX = side.out.z != 0;
        const Axis axis = alongX ? Axis::X : Axis::Z;
        RoomKit::Wall(*hub, std::string("Wall ") + side.signKey, side.out * edge, alongX ? c : c - 2 * RoomKit::WALL,
                      HUB_HEIGHT, axis, true);
        const Vector3 face = side.out * RoomKit::INNER;
        RoomKit::DoorFrame(*hub, face, axis, -side.out);
        RoomKit::Sign(*hub, side.signKey, face + Vector3{0, DOOR_SIGN_Y, 0}, -side.out, DOOR_SIGN, 60);
    }
    return hub;
}

}  // namespace

EastWing BuildEastWing(Scene scene) {
    EastWing wing;
    wing.hub = BuildHub(scene);
    wing.hallOfFameMounts = BuildMonument(*wing.hub);
    wing.myPaintingsFirstRoom = MyPaintingsRoom(RoomKit::Root(scene, "My Paintings First Room",
                                                              CorridorRooms::MY_PAINTINGS_FIRST_ROOM,
                                                              CorridorRooms::MY_PAINTINGS_YAW));
    wing.likedFirstRoom = LikedRoom(RoomKit::Root(scene, "Liked First Room", CorridorRooms::LIKED_FIRST_ROOM,
                                                  CorridorRooms::LIKED_YAW));
    wing.gotwFirstRoom =
        GotwRoom(RoomKit::Root(scene, "Gotw First Room", CorridorRooms::GOTW_FIRST_ROOM, CorridorRooms::GOTW_YAW));
    return wing;
}

MountedRoom BuildMyPaintingsRoomTemplate() { return Template("My Paintings Room Template", MyPaintingsRoom); }
MountedRoom BuildLikedRoomTemplate() { return Template("Liked Room Template", LikedRoom); }
MountedRoom BuildGotwRoomTemplate() { return Template("Gotw Room Template", GotwRoom); }

}  // namespace game
