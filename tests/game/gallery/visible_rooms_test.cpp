// Which rooms an eye sees through the door openings, on small blocks of cells 22 across
// with a 4-wide door in the middle of every wall: doors in line, rooms behind walls, the
// eye in a doorway, turning round, doors outside the view, empty cells, boxes over the
// walls, and the cases where everything has to be drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/gallery/visible_rooms.h"

using engine::Bounds;
using engine::Vector3;
using game::ChunkIndex;
using game::RoomGrid;
using game::VisibleRooms;

namespace {

constexpr float EYE_HEIGHT = 1.7f;
constexpr float DEG = 3.14159265f / 180.0f;

std::string Name(ChunkIndex c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

// Every cell of [lo, hi] standing, but those in `empty`.
RoomGrid Block(ChunkIndex lo, ChunkIndex hi, const std::vector<ChunkIndex>& empty = {}) {
    RoomGrid g(lo, hi.x - lo.x + 1, hi.y - lo.y + 1);
    for (int x = lo.x; x <= hi.x; ++x)
        for (int z = lo.y; z <= hi.y; ++z) g.SetStanding({x, z});
    for (ChunkIndex c : empty) g.SetStanding(c, false);
    return g;
}

// A game-like camera (70 degrees high, 16:9) at (x, y, z), turned `yaw` degrees from +z
// towards +x and pitched `pitch` degrees down.
VisibleRooms::View Eye(float x, float z, float yaw, float pitch = 0, float y = EYE_HEIGHT) {
    const float cy = std::cos(yaw * DEG), sy = std::sin(yaw * DEG), cp = std::cos(pitch * DEG), sp = std::sin(pitch * DEG);
    const Vector3 forward{sy * cp, -sp, cy * cp}, right{cy, 0, -sy};
    const Vector3 up = Vector3::Cross(forward, right);
    return VisibleRooms::ViewOf({x, y, z}, forward, up, right, 70, 16.0f / 9.0f, 0.3f, 1000);
}

float Centre(int i) { return VisibleRooms::CELL * static_cast<float>(i); }

// A box of `size` standing on the floor at (x, z).
Bounds FloorBox(float x, float z, Vector3 size) { return Bounds({x, size.y / 2, z}, size); }

struct SightCase {
    const char* what;
    float x, z, yaw, pitch;
    std::vector<ChunkIndex> seen, hidden;
};

TEST(VisibleRooms, SeesThroughDoorsInLineAndNotThroughWalls) {
    const RoomGrid grid = Block({-3, -3}, {3, 3});
    const std::vector<SightCase> cases = {
        {"north from the middle: the doors in line, not the rooms beside them",
         0, 0, 0, 0, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}, {{1, 1}, {-1, 1}, {1, 0}, {-1, 0}, {0, -1}, {1, 2}}},
        {"turned round: the rooms behind, not those ahead before",
         0, 0, 180, 0, {{0, -1}, {0, -2}, {0, -3}}, {{0, 1}, {0, 2}, {1, -1}}},
        {"east: the door east, not the doors north and south out of view",
         0, 0, 90, 0, {{1, 0}, {2, 0}, {3, 0}}, {{0, 1}, {0, -1}, {0, 2}, {-1, 0}}},
        {"from a corner of the room, the north door at a slant: the room beyond, not its far side",
         -8, -8, 20, 0, {{0, 1}}, {{-1, 1}, {1, 1}, {0, 2}, {0, 3}}},
        {"looking straight down sees round, but still only through doors",
         0, 0, 0, 89, {{0, 1}, {0, -1}, {1, 0}, {-1, 0}}, {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}}},
    };
    VisibleRooms rooms;
    for (const SightCase& c : cases) {
        rooms.Compute(Eye(c.x, c.z, c.yaw, c.pitch), grid);
        ASSERT_FALSE(rooms.AllVisible()) << c.what;
        for (ChunkIndex s : c.seen) EXPECT_TRUE(rooms.CellVisible(s)) << c.what << ": " << Name(s) << " seen";
        for (ChunkIndex h : c.hidden) EXPECT_FALSE(rooms.CellVisible(h)) << c.what << ": " << Name(h) << " hidden";
    }
}

TEST(VisibleRooms, AnEyeInADoorwaySeesBothRoomsWhicheverWayItLooks) {
    const RoomGrid grid = Block({-3, -3}, {3, 3});
    VisibleRooms rooms;
    for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
        // On the wall line between (0, 0) and (0, 1), in the door.
        rooms.Compute(Eye(0.5f, VisibleRooms::HALF_CELL, yaw), grid);
        EXPECT_TRUE(rooms.CellVisible({0, 0})) << yaw;
        EXPECT_TRUE(rooms.CellVisible({0, 1})) << yaw;
        // Within the wall, a little into either room.
        for (float into : {-0.4f, 0.4f}) {
            rooms.Compute(Eye(0, VisibleRooms::HALF_CELL + into, yaw), grid);
            EXPECT_TRUE(rooms.CellVisible({0, 0})) << yaw << " " << into;
            EXPECT_TRUE(rooms.CellVisible({0, 1})) << yaw << " " << into;
        }
    }
}

TEST(VisibleRooms, AFarRoomDownALongLineOfDoorsIsSeen) {
    const RoomGrid grid = Block({0, 0}, {0, 30});
    VisibleRooms rooms;
    rooms.Compute(Eye(0, 0, 0), grid);
    ASSERT_FALSE(rooms.AllVisible());
    for (int z = 0; z <= 30; ++z) EXPECT_TRUE(rooms.CellVisible({0, z})) << z;
    // A little off the line the far ones drop out, never the near ones.
    rooms.Compute(Eye(-6, 0, 25), grid);
    EXPECT_TRUE(rooms.CellVisible({0, 1}));
    EXPECT_FALSE(rooms.CellVisible({0, 30}));
}

TEST(VisibleRooms, EmptyCellsHideNothingAndShowTheWallsAcrossThem) {
    // From the west half of (0, 0) at a slant through its north door, sight crosses (0, 1)
    // and meets (0, 2)'s south wall east of its door.
    VisibleRooms rooms;
    rooms.Compute(Eye(-8, 0, 35), Block({-2, 0}, {2, 3}));
    EXPECT_FALSE(rooms.CellVisible({0, 2})) << "behind (0, 1)'s walls";
    rooms.Compute(Eye(-8, 0, 35), Block({-2, 0}, {2, 3}, {{0, 1}}));
    EXPECT_TRUE(rooms.CellVisible({0, 2})) << "its wall across the empty cell";
    // What stands in an empty cell is never culled, wherever the eye looks.
    EXPECT_TRUE(rooms.MayBeVisible(FloorBox(Centre(0), Centre(1), {1, 1, 1})));
    rooms.Compute(Eye(0, 0, 180), Block({-2, 0}, {2, 3}, {{0, 1}}));
    EXPECT_TRUE(rooms.MayBeVisible(FloorBox(Centre(0), Centre(1), {1, 1, 1})));
}

TEST(VisibleRooms, BoxesAreCulledOnlyWhenNoPartOfThemCanBeSeen) {
    const RoomGrid grid = Block({-3, -3}, {3, 3});
    VisibleRooms rooms;
    rooms.Compute(Eye(0, 0, 0), grid);
    ASSERT_FALSE(rooms.AllVisible());
    struct BoxCase {
        const char* what;
        Bounds box;
        bool visible;
    };
    const float wall = VisibleRooms::WALL_HEIGHT;
    const std::vector<BoxCase> cases = {
        {"in the eye's room", FloorBox(5, 5, {1, 2, 1}), true},
        {"in the room ahead, in line with the doors", FloorBox(Centre(0), Centre(2), {1, 2, 1}), true},
        {"in the room ahead, off to the side of what its door shows", FloorBox(-9.5f, Centre(2) - 2, {1, 2, 1}), false},
        {"in a room beside, behind the wall", FloorBox(Centre(1), Centre(1), {1, 2, 1}), false},
        {"in a room beside, reaching over its walls", FloorBox(Centre(1), Centre(1), {1, wall + 1, 1}), true},
        {"in a room beside, as tall as its walls", FloorBox(Centre(1), Centre(1), {1, wall, 1}), false},
        {"across a hidden room and the part of a seen one in sight", FloorBox(6.5f, Centre(1), {13, 1, 1}), true},
        {"a room's own architecture, edge to edge in its cell", FloorBox(Centre(1), Centre(1), {22, wall, 22}), false},
        {"outside the block of rooms", FloorBox(Centre(9), Centre(0), {1, 1, 1}), true},
    };
    for (const BoxCase& c : cases) EXPECT_EQ(rooms.MayBeVisible(c.box), c.visible) << c.what;
}

TEST(VisibleRooms, ARoomComesBackIntoSightWhenTheEyeTurnsToItsDoor) {
    const RoomGrid grid = Block({-3, -3}, {3, 3});
    const Bounds inEast = FloorBox(Centre(1), Centre(0), {1, 2, 1});
    VisibleRooms rooms;
    rooms.Compute(Eye(0, 0, 0), grid);
    EXPECT_FALSE(rooms.MayBeVisible(inEast));
    rooms.Compute(Eye(0, 0, 90), grid);
    EXPECT_TRUE(rooms.MayBeVisible(inEast));
    rooms.Compute(Eye(0, 0, 0), grid);
    EXPECT_FALSE(rooms.MayBeVisible(inEast));
}

TEST(VisibleRooms, WhatTheWalkCannotSettleIsAllVisible) {
    const RoomGrid grid = Block({-3, -3}, {3, 3});
    struct Case {
        const char* what;
        VisibleRooms::View view;
    };
    const std::vector<Case> cases = {
        {"an eye over the walls", Eye(0, 0, 0, 30, VisibleRooms::WALL_HEIGHT + 1)},
        {"an eye just under the wall tops, its near plane over them", Eye(0, 0, 0, 0, VisibleRooms::WALL_HEIGHT - 0.2f)},
        {"an eye under the floor", Eye(0, 0, 0, 0, -1)},
        {"an eye outside the block of rooms", Eye(Centre(5), 0, 270)},
        {"an eye at no place", Eye(NAN, 0, 0)},
    };
    VisibleRooms rooms;
    for (const Case& c : cases) {
        rooms.Compute(c.view, grid);
        EXPECT_TRUE(rooms.AllVisible()) << c.what;
        EXPECT_TRUE(rooms.MayBeVisible(FloorBox(Centre(2), Centre(-2), {1, 1, 1}))) << c.what;
    }
    // No standing rooms: nothing to cull.
    rooms.Compute(Eye(0, 0, 0), RoomGrid());
    EXPECT_TRUE(rooms.MayBeVisible(FloorBox(Centre(2), Centre(-2), {1, 1, 1})));
    // Before any walk.
    EXPECT_TRUE(VisibleRooms().MayBeVisible(FloorBox(Centre(2), Centre(-2), {1, 1, 1})));
}

TEST(VisibleRooms, AWideBlockIsStillCulledWhicheverWayTheEyeLooks) {
    // Every wall has a door, so paths branch at every room: a walk that followed each path
    // on its own would run out of steps and give up culling.
    const RoomGrid grid = Block({-40, -40}, {40, 40});
    VisibleRooms rooms;
    for (float yaw = 0; yaw < 360; yaw += 15) {
        rooms.Compute(Eye(-3, 4, yaw, 10), grid);
        EXPECT_FALSE(rooms.AllVisible()) << yaw;
        EXPECT_FALSE(rooms.CellVisible({30, -30})) << yaw;
    }
}

}  // namespace
