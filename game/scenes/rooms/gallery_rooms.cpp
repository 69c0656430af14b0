// The gallery's room designs, laid out with RoomBuilder in each room's own space.
#include "game/scenes/rooms/gallery_rooms.h"

#include <cmath>

#include "game/scenes/rooms/ink_sketches.h"
#include "game/scenes/rooms/room_builder.h"

namespace game {

using namespace engine;

namespace {

using G = RoomGeometry;
using Sprites = std::vector<std::shared_ptr<Sprite>>;

struct Dressing {
    std::shared_ptr<Material> material, decorationMaterial;
    Sprites busts, decorations;
};

void DoorWalls(RoomBuilder& b, float height = G::WALL_HEIGHT) {
    b.Floor();
    for (WallSide s : {WallSide::North, WallSide::South, WallSide::East, WallSide::West}) b.Wall(s, height);
}

// The band over the canvases on both halves of a wall (beside the door).
void DecorateWall(RoomBuilder& b, WallSide side, const Sprites& sprites, int perHalf = 3) {
    const Vector3 n = WallNormal(side);
    const bool alongX = side == WallSide::North || side == WallSide::South;
    for (float a : {-6.25f, 6.25f}) {
        Vector3 p = n * G::INNER + Vector3{0, 4.3f, 0};
        if (alongX) p.x = a;
        else p.z = a;
        b.Decorations(p, n * -1.0f, {7.0f, 0.7f}, perHalf, sprites);
    }
}

void CornerSpawns(RoomBuilder& b) {
    b.GhostSpawn({-8, 1, -8});
    b.GhostSpawn({8, 1, 8});
    b.GuardSpawn({0, 0.05f, -7});
}

// Four square pillars joined by beams under the open sky; canvases on the long walls and
// on the pillars' outer faces.
GalleryChunk* PillaredHall(Scene scene, const Dressing& d) {
    RoomBuilder b(scene, "Gallery Room Pillared Hall", d.material, d.decorationMaterial);
    DoorWalls(b);
    constexpr float P = 5.5f, SIDE = 1.4f;
    for (float x : {-P, P})
        for (float z : {-P, P}) {
            b.Box({x, 2.5f, z}, {SIDE, 5.0f, SIDE});
            b.Box({x, 0.15f, z}, {SIDE + 0.4f, 0.3f, SIDE + 0.4f});
        }
    for (float z : {-P, P}) b.Box({0, 4.75f, z}, {2 * P - SIDE, 0.5f, 0.5f});
    b.WallMounts(WallSide::North, {-7.8f, -4.2f, 4.2f, 7.8f});
    b.WallMounts(WallSide::South, {-7.8f, -4.2f, 4.2f, 7.8f});
    for (float x : {-P, P})
        for (float z : {-P, P})
            b.Mount({x + (x > 0 ? SIDE / 2 : -SIDE / 2), G::MOUNT_HEIGHT, z}, {x > 0 ? 1.0f : -1.0f, 0, 0});
    DecorateWall(b, WallSide::East, d.decorations);
    DecorateWall(b, WallSide::West, d.decorations);
    CornerSpawns(b);
    return b.Finish();
}

// A free-standing wall across the middle on a low base, hung on both faces, with two
// busts on plinths in the far corners.
GalleryChunk* PlinthWallRoom(Scene scene, const Dressing& d) {
    RoomBuilder b(scene, "Gallery Room Plinth Wall", d.material, d.decorationMaterial);
    DoorWalls(b);
    b.Box({0, 0.15f, 0}, {10.0f, 0.3f, 1.4f});
    b.Box({0, 0.3f + 1.8f, 0}, {9.0f, 3.6f, 0.6f});
    for (float side : {-1.0f, 1.0f}) {
        b.Mount({-2.2f, G::MOUNT_HEIGHT, 0.3f * side}, {0, 0, side});
        b.Mount({2.2f, G::MOUNT_HEIGHT, 0.3f * side}, {0, 0, side});
    }
    b.WallMounts(WallSide::East, {-7.8f, -4.2f, 4.2f, 7.8f});
    b.WallMounts(WallSide::West, {-7.8f, -4.2f, 4.2f, 7.8f});
    for (Vector3 at : {Vector3{-7, 0, 7.5f}, Vector3{7, 0, -7.5f}}) {
        b.Box(at + Vector3{0, 0.55f, 0}, {1.0f, 1.1f, 1.0f});
        b.Bust(at + Vector3{0, 1.1f, 0}, d.busts);
    }
    DecorateWall(b, WallSide::North, d.decorations, 2);
    DecorateWall(b, WallSide::South, d.decorations, 2);
    CornerSpawns(b);
    return b.Finish();
}

// Two benches facing each other around a plinth with a large bust; canvases all round.
GalleryChunk* BenchGallery(Scene scene, const Dressing& d) {
    RoomBuilder b(scene, "Gallery Room Benches", d.material, d.decorationMaterial);
    DoorWalls(b);
    for (float z : {-3.6f, 3.6f}) {
        b.Box({0, 0.42f, z}, {3.4f, 0.12f, 0.9f});
        for (float x : {-1.4f, 1.4f}) b.Box({x, 0.18f, z}, {0.3f, 0.36f, 0.7f});
    }
    b.Box({0, 0.5f, 0}, {1.2f, 1.0f, 1.2f});
    b.Box({0, 1.05f, 0}, {1.4f, 0.1f, 1.4f});
    b.Bust({0, 1.1f, 0}, d.busts, 1.3f);
    b.WallMounts(WallSide::North, {-7.8f, -4.2f, 4.2f, 7.8f});
    b.WallMounts(WallSide::South, {-7.8f, -4.2f, 4.2f, 7.8f});
    b.WallMounts(WallSide::East, {-6.25f, 6.25f});
    b.WallMounts(WallSide::West, {-6.25f, 6.25f});
    DecorateWall(b, WallSide::East, d.decorations);
    DecorateWall(b, WallSide::West, d.decorations);
    CornerSpawns(b);
    return b.Finish();
}

// Two inner partitions split the room into a nave and two aisles, hung on both faces.
GalleryChunk* PartitionRoom(Scene scene, const Dressing& d) {
    RoomBuilder b(scene, "Gallery Room Partitions", d.material, d.decorationMaterial);
    DoorWalls(b);
    constexpr float X = 4.5f, T = 0.4f;
    for (float x : {-X, X}) {
        b.Box({x, 1.9f, 0}, {T, 3.8f, 11.0f});
        b.Box({x, 3.9f, 0}, {T + 0.3f, 0.2f, 11.4f});
        const float out = x > 0 ? 1.0f : -1.0f;
        for (float z : {-2.6f, 2.6f}) {
            b.Mount({x + out * T / 2, G::MOUNT_HEIGHT, z}, {out, 0, 0});
            b.Mount({x - out * T / 2, G::MOUNT_HEIGHT, z}, {-out, 0, 0});
        }
    }
    b.WallMounts(WallSide::North, {-6.25f, 6.25f});
    b.WallMounts(WallSide::South, {-6.25f, 6.25f});
    DecorateWall(b, WallSide::North, d.decorations, 2);
    DecorateWall(b, WallSide::South, d.decorations, 2);
    DecorateWall(b, WallSide::East, d.decorations);
    DecorateWall(b, WallSide::West, d.decorations);
    CornerSpawns(b);
    return b.Finish();
}

// The edge column's room: closed on its local +z side, which the spawner's turn points at
// world +x, so no door opens onto the side where the gallery never grows. The closed wall
// is the long exhibition wall, faced by a bench.
GalleryChunk* ThreeDoorRoom(Scene scene, const Dressing& d) {
    RoomBuilder b(scene, "Gallery Room Three Doors", d.material, d.decorationMaterial);
    b.Floor();
    b.Wall(WallSide::North, G::WALL_HEIGHT, true);
    for (WallSide s : {WallSide::South, WallSide::East, WallSide::West}) b.Wall(s);
    b.WallMounts(WallSide::North, {-7.5f, -4.5f, -1.5f, 1.5f, 4.5f, 7.5f});
    b.WallMounts(WallSide::East, {-6.25f, 6.25f});
    b.WallMounts(WallSide::West, {-6.25f, 6.25f});
    b.Box({0, 0.42f, 3.0f}, {4.0f, 0.12f, 0.9f});
    for (float x : {-1.7f, 1.7f}) b.Box({x, 0.18f, 3.0f}, {0.3f, 0.36f, 0.7f});
    b.Decorations({0, 4.3f, G::INNER}, {0, 0, -1}, {16.0f, 0.8f}, 6, d.decorations);
    DecorateWall(b, WallSide::South, d.decorations, 2);
    CornerSpawns(b);
    return b.Finish();
}

// The odd one: taller walls, a ring of eight pillars under a square of beams, and a
// giant bust on a stepped plinth in the middle.
GalleryChunk* SpecialRoom(Scene scene, const Dressing& d) {
    RoomBuilder b(scene, "Gallery Room Special", d.material, d.decorationMaterial);
    DoorWalls(b, 7.0f);
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 4.0f + 3.14159265f / 8.0f;
        b.Box({6.5f * std::cos(a), 3.0f, 6.5f * std::sin(a)}, {0.8f, 6.0f, 0.8f});
    }
    for (float s : {-1.0f, 1.0f}) {
        b.Box({0, 6.2f, 6.0f * s}, {12.5f, 0.4f, 0.4f});
        b.Box({6.0f * s, 6.2f, 0}, {0.4f, 0.4f, 12.5f});
    }
    b.Box({0, 0.2f, 0}, {4.0f, 0.4f, 4.0f});
    b.Box({0, 0.6f, 0}, {2.8f, 0.4f, 2.8f});
    b.Box({0, 1.0f, 0}, {1.6f, 0.4f, 1.6f});
    b.Bust({0, 1.2f, 0}, d.busts, 2.2f);
    for (WallSide s : {WallSide::North, WallSide::South, WallSide::East, WallSide::West}) {
        b.WallMounts(s, {-7.8f, 7.8f});
        DecorateWall(b, s, d.decorations, 4);
    }
    b.GhostSpawn({-8, 1, 8});
    b.GhostSpawn({8, 1, -8});
    b.GuardSpawn({0, 0.05f, -8});
    b.GuardSpawn({-8, 0.05f, 0});
    return b.Finish();
}

// A tall shaft with doors at floor level; corner buttresses rise to the top.
GalleryChunk* ParkourRoom(Scene scene, const Dressing& d) {
    RoomBuilder b(scene, "Gallery Room Parkour", d.material, d.decorationMaterial);
    constexpr float HEIGHT = 30.0f;
    DoorWalls(b, HEIGHT);
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.0f, 1.0f}) b.Box({x * 9.5f, HEIGHT / 2, z * 9.5f}, {1.5f, HEIGHT, 1.5f});
    for (WallSide s : {WallSide::North, WallSide::South, WallSide::East, WallSide::West})
        b.WallMounts(s, {-5.6f, 5.6f});
    DecorateWall(b, WallSide::North, d.decorations);
    b.GhostSpawn({-7, 1, 7});
    b.GuardSpawn({0, 0.05f, 0});
    return b.Finish();
}

}  // namespace

GalleryRoomTemplates BuildGalleryRoomTemplates(Scene scene) {
    Dressing d{MergedOutlineMaterial(), DecorationMaterial(), InkSketches::Busts(), InkSketches::Decorations()};
    GalleryRoomTemplates t;
    t.ordinary = {PillaredHall(scene, d), PlinthWallRoom(scene, d), BenchGallery(scene, d), PartitionRoom(scene, d)};
    t.threeDoor = ThreeDoorRoom(scene, d);
    t.special = SpecialRoom(scene, d);
    t.parkour = ParkourRoom(scene, d);
    return t;
}

}  // namespace game
