// The museum's rooms as the builders lay them out, checked against the solid blocks they
// are made of (each block's world box): doors open where the neighbouring rooms expect
// them and nowhere else, every room stays inside its own cell, the walks from the start
// to the doors are clear, the easel stands over an open shaft, mounts hang on a wall and
// face into the room, and the corridor and top-rated templates have the lengths their
// spawners step by and join without gaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/ui/text_label.h"
#include "game/frame/game_shaders.h"
#include "game/gallery/top_rated_manager.h"
#include "game/scenes/rooms/corridor_rooms.h"
#include "game/scenes/rooms/entrance_area.h"
#include "game/scenes/rooms/top_rated_rooms.h"
#include "game/settings/localizer.h"
#include "game/settings/text_field_localizer.h"

namespace {

using engine::Transform;
using engine::Vector3;
using game::CorridorRooms;
using game::EntranceHall;
using game::MountedRoom;
using game::RoomKit;

struct Box {
    Vector3 min, max;
    bool Contains(Vector3 p) const {
        constexpr float E = 1e-3f;
        return p.x > min.x + E && p.x < max.x - E && p.y > min.y + E && p.y < max.y - E && p.z > min.z + E &&
               p.z < max.z - E;
    }
};

// World boxes of every solid block under the given roots.
std::vector<Box> Solids(const std::vector<Transform*>& roots) {
    std::vector<Box> out;
    for (Transform* root : roots)
        for (engine::BoxCollider* c : root->gameObject()->GetComponentsInChildren<engine::BoxCollider>(true)) {
            const auto& m = c->transform()->localToWorldMatrix();
            Box b{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
            for (float x : {-0.5f, 0.5f})
                for (float y : {-0.5f, 0.5f})
                    for (float z : {-0.5f, 0.5f}) {
                        Vector3 p = m.MultiplyPoint3x4({x, y, z});
                        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
                        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
                    }
            out.push_back(b);
        }
    return out;
}

bool Solid(const std::vector<Box>& boxes, Vector3 p) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.Contains(p); });
}

Box Extent(const std::vector<Box>& boxes) {
    Box e{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    for (const Box& b : boxes) {
        e.min = {std::min(e.min.x, b.min.x), std::min(e.min.y, b.min.y), std::min(e.min.z, b.min.z)};
        e.max = {std::max(e.max.x, b.max.x), std::max(e.max.y, b.max.y), std::max(e.max.z, b.max.z)};
    }
    return e;
}

std::string Str(Vector3 p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

// A door in the wall whose middle line crosses `at` (floor level), the wall running along
// `along`: open through its 4 x 3.6, closed just beyond its sides and above it.
void ExpectDoor(const std::vector<Box>& boxes, Vector3 at, Vector3 along, const std::string& what) {
    SCOPED_TRACE(what + " door at " + Str(at));
    const float half = RoomKit::DOOR_WIDTH / 2;
    for (float s : {-0.95f, 0.0f, 0.95f})
        for (float y : {0.2f, 1.8f, RoomKit::DOOR_HEIGHT - 0.1f})
            EXPECT_FALSE(Solid(boxes, at + along * (s * half) + Vector3{0, y, 0})) << "blocked at " << s << ", " << y;
    for (float s : {-1.0f, 1.0f}) EXPECT_TRUE(Solid(boxes, at + along * (s * (half + 0.2f)) + Vector3{0, 1.8f, 0}));
    EXPECT_TRUE(Solid(boxes, at + Vector3{0, RoomKit::DOOR_HEIGHT + 0.2f, 0})) << "no lintel";
}

// No wall: the room's middle line at `at` is open from the floor to head height.
void ExpectClosedWall(const std::vector<Box>& boxes, Vector3 at, const std::string& what) {
    EXPECT_TRUE(Solid(boxes, at + Vector3{0, 1.8f, 0})) << what << " has an opening at " << Str(at);
}

// A canvas mount: horizontal +z, at canvas height, a wall right behind the whole canvas
// and the room open in front of it.
void ExpectWallMount(const std::vector<Box>& boxes, const Transform& mount) {
    SCOPED_TRACE(mount.gameObject()->name + " at " + Str(mount.position()));
    const Vector3 f = mount.forward(), r = mount.right(), p = mount.position();
    EXPECT_NEAR(f.y, 0, 1e-4f);
    EXPECT_NEAR(p.y, RoomKit::CANVAS_Y, 0.05f);
    const float half = RoomKit::CANVAS_SIZE / 2;
    for (Vector3 corner : {r * half + Vector3{0, half, 0}, r * -half - Vector3{0, half, 0}, Vector3{}})
        EXPECT_TRUE(Solid(boxes, p + corner - f * 0.1f)) << "no wall behind " << Str(corner);
    EXPECT_FALSE(Solid(boxes, p - f * 0.02f)) << "inside the wall";
    for (float d : {0.3f, 1.5f}) EXPECT_FALSE(Solid(boxes, p + f * d)) << "blocked " << d << " in front";
}

// A floor anchor: standing on something solid with room above it.
void ExpectOnFloor(const std::vector<Box>& boxes, const Transform& anchor) {
    SCOPED_TRACE(anchor.gameObject()->name + " at " + Str(anchor.position()));
    const Vector3 p = anchor.position();
    EXPECT_TRUE(Solid(boxes, p - Vector3{0, 0.1f, 0})) << "nothing to stand on";
    for (float y : {0.1f, 1.0f, 2.0f}) EXPECT_FALSE(Solid(boxes, p + Vector3{0, y, 0})) << "blocked at " << y;
    EXPECT_NEAR(anchor.forward().y, 0, 1e-4f);
}

// A wall-side floor anchor faces away from the wall it stands against, at most `maxGap`
// behind it.
void ExpectBackToWall(const std::vector<Box>& boxes, const Transform& anchor, float maxGap) {
    SCOPED_TRACE(anchor.gameObject()->name);
    const Vector3 p = anchor.position() + Vector3{0, 1, 0};
    bool wall = false;
    for (float d = 0.05f; d <= maxGap + 0.1f && !wall; d += 0.05f) wall = Solid(boxes, p - anchor.forward() * d);
    EXPECT_TRUE(wall) << "no wall behind";
    EXPECT_FALSE(Solid(boxes, p + anchor.forward() * 2)) << "faces a wall";
}

// Clear walking for a body of the player's width along a straight line.
void ExpectClearWalk(const std::vector<Box>& boxes, Vector3 from, Vector3 to, const std::string& what) {
    const Vector3 d = to - from;
    const Vector3 side = Vector3::Cross(Vector3::Up(), d.Normalized()) * 0.5f;
    const int steps = static_cast<int>(d.Magnitude() / 0.25f) + 1;
    for (int i = 0; i <= steps; ++i) {
        const Vector3 p = from + d * (static_cast<float>(i) / static_cast<float>(steps));
        for (Vector3 s : {-side, Vector3{}, side})
            for (float y : {0.3f, 1.0f, 1.8f})
                if (Solid(boxes, Vector3{p.x, y, p.z} + s)) {
                    ADD_FAILURE() << what << ": blocked at " << Str(Vector3{p.x, y, p.z} + s);
                    return;
                }
    }
}

void ExpectWithin(const Box& e, Vector3 center, float halfX, float halfZ, const std::string& what) {
    constexpr float E = 1e-3f;
    EXPECT_GE(e.min.x, center.x - halfX - E) << what;
    EXPECT_LE(e.max.x, center.x + halfX + E) << what;
    EXPECT_GE(e.min.z, center.z - halfZ - E) << what;
    EXPECT_LE(e.max.z, center.z + halfZ + E) << what;
}

class RoomsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::World::Reset();
        engine::PlayerPrefs::UseInMemory();
        game::RegisterGameShaders();
        scene = engine::SceneManager::GetActiveScene();
    }
    void TearDown() override { engine::World::Reset(); }
    engine::Scene scene;
};

constexpr float C = RoomKit::HALF_CELL;
// The middle of a cell's wall, through which its doors are probed.
constexpr float W = RoomKit::HALF_CELL - RoomKit::WALL / 2;

TEST_F(RoomsTest, EntranceHasTheFourDoorsItsNeighboursExpectAndStaysInItsCell) {
    game::EntranceArea area = game::BuildEntranceArea(scene);
    const auto boxes = Solids({area.root});
    ExpectDoor(boxes, {-W, 0, 0}, Vector3::Forward(), "west (grid)");
    ExpectDoor(boxes, {0, 0, W}, Vector3::Right(), "north (grid)");
    ExpectDoor(boxes, {0, 0, -W}, Vector3::Right(), "south (grid)");
    ExpectDoor(boxes, {W, 0, 0}, Vector3::Forward(), "east (wing)");
    // Walls stand inside the cell, outer faces on its edges: a wall, not a gap, on the edge.
    for (Vector3 edge : {Vector3{-C + 0.1f, 0, 6}, Vector3{C - 0.1f, 0, -6}, Vector3{6, 0, C - 0.1f}, Vector3{-6, 0, -C + 0.1f}})
        ExpectClosedWall(boxes, edge, "entrance");
    ExpectWithin(Extent(boxes), {}, C, C, "entrance");
    EXPECT_GE(Extent(boxes).max.y, EntranceHall::HEIGHT) << "the hall is taller than the rooms round it";
}

TEST_F(RoomsTest, EntranceStartIsInsideAndEveryDoorIsWalkableFromIt) {
    game::EntranceArea area = game::BuildEntranceArea(scene);
    const auto boxes = Solids({area.root});
    ASSERT_NE(area.playerStart, nullptr);
    const Vector3 start = area.playerStart->position();
    EXPECT_LT(std::abs(start.x), RoomKit::INNER - 1);
    EXPECT_LT(std::abs(start.z), RoomKit::INNER - 1);
    ExpectOnFloor(boxes, *area.playerStart);
    const Vector3 middle{0, 0, 0};
    ExpectClearWalk(boxes, start, middle, "start to the middle");
    for (Vector3 door : {Vector3{-C - 0.5f, 0, 0}, Vector3{C + 0.5f, 0, 0}, Vector3{0, 0, C + 0.5f}, Vector3{0, 0, -C - 0.5f}})
        ExpectClearWalk(boxes, middle, door, "middle to the door at " + Str(door));
    // Looking down the hall, not at a wall.
    EXPECT_FALSE(Solid(boxes, start + area.playerStart->forward() * 8 + Vector3{0, 1.6f, 0}));
}

TEST_F(RoomsTest, EaselStandsOverAnOpenShaftDeepEnoughForItsLift) {
    game::EntranceArea area = game::BuildEntranceArea(scene);
    const auto boxes = Solids({area.root});
    ASSERT_NE(area.easelStation, nullptr);
    const Vector3 p = area.easelStation->position();
    EXPECT_NEAR(p.y, 0, 1e-4f);
    const float h = EntranceHall::EASEL_PIT / 2;
    for (float depth = 0.1f; depth < EntranceHall::EASEL_SHAFT_DEPTH; depth += 0.5f)
        for (Vector3 c : {Vector3{}, Vector3{h - 0.05f, 0, h - 0.05f}, Vector3{-h + 0.05f, 0, -h + 0.05f}})
            ASSERT_FALSE(Solid(boxes, p + c - Vector3{0, depth, 0})) << "shaft blocked at depth " << depth;
    EXPECT_TRUE(Solid(boxes, p - Vector3{0, EntranceHall::EASEL_SHAFT_DEPTH + 0.1f, 0})) << "bottomless shaft";
    for (Vector3 out : {Vector3{h + 0.1f, 0, 0}, Vector3{-h - 0.1f, 0, 0}, Vector3{0, 0, h + 0.1f}, Vector3{0, 0, -h - 0.1f}}) {
        EXPECT_TRUE(Solid(boxes, p + out - Vector3{0, 0.5f, 0})) << "floor missing beside the pit at " << Str(out);
        EXPECT_TRUE(Solid(boxes, p + out - Vector3{0, 5, 0})) << "shaft open to the side at " << Str(out);
    }
    // The lever stands on the floor beside the pit, not in it.
    ExpectOnFloor(boxes, *area.lever);
}

TEST_F(RoomsTest, VisitorsLiftCarClosesTheFloorUnderTheStartOverAClosedShaft) {
    game::EntranceArea area = game::BuildEntranceArea(scene);
    ASSERT_NE(area.introLiftCar, nullptr);
    Transform& car = *area.introLiftCar;
    const Vector3 up = car.position();
    EXPECT_NEAR(Vector3::Distance(up, {EntranceHall::PLAYER_START.x, 0, EntranceHall::PLAYER_START.z}), 0, 1e-4f);
    const float h = EntranceHall::INTRO_LIFT_OPENING / 2;
    // Up, the car is the floor: no step at its edges, nothing to trip on above it.
    for (Vector3 c : {Vector3{}, Vector3{h - 0.15f, 0, 0}, Vector3{0, 0, -h + 0.15f}, Vector3{h + 0.1f, 0, 0}}) {
        EXPECT_TRUE(Solid(Solids({area.root}), up + c - Vector3{0, 0.05f, 0})) << "a hole in the floor at " << Str(c);
        EXPECT_FALSE(Solid(Solids({area.root}), up + c + Vector3{0, 0.05f, 0})) << "a step at " << Str(c);
    }
    // Down at the bottom of the shaft, the way up is clear and the shaft closed round it.
    car.SetPosition(up - Vector3{0, EntranceHall::INTRO_LIFT_DEPTH, 0});
    // Everything but the car itself.
    std::vector<Transform*> fixedParts;
    for (int i = 0; i < area.root->childCount(); ++i)
        if (area.root->GetChild(i) != &car) fixedParts.push_back(area.root->GetChild(i));
    const std::vector<Box> shaft = Solids(fixedParts);
    for (float depth = 0.05f; depth < EntranceHall::INTRO_LIFT_DEPTH + 0.3f; depth += 0.25f)
        for (Vector3 c : {Vector3{}, Vector3{h - 0.06f, 0, h - 0.06f}, Vector3{-h + 0.06f, 0, -h + 0.06f}})
            ASSERT_FALSE(Solid(shaft, up + c - Vector3{0, depth, 0})) << "the car's way blocked at depth " << depth;
    EXPECT_TRUE(Solid(shaft, up - Vector3{0, EntranceHall::INTRO_LIFT_DEPTH + 0.6f, 0})) << "bottomless shaft";
    for (float depth : {1.7f, 4.2f, EntranceHall::INTRO_LIFT_DEPTH - 1})
        for (Vector3 out : {Vector3{h + 0.1f, 0, 0}, Vector3{-h - 0.1f, 0, 0}, Vector3{0, 0, h + 0.1f}, Vector3{0, 0, -h - 0.1f}})
            EXPECT_TRUE(Solid(shaft, up + out - Vector3{0, depth, 0})) << "shaft open at " << Str(out) << ", " << depth;
}

TEST_F(RoomsTest, EntranceAnchorsHangOnWallsAndStandOnTheFloorFacingTheHall) {
    game::EntranceArea area = game::BuildEntranceArea(scene);
    const auto boxes = Solids({area.root});
    ASSERT_EQ(area.fixedCanvasMounts.size(), static_cast<size_t>(EntranceHall::FIXED_CANVASES));
    ASSERT_EQ(area.hallOfFamePreviewMounts.size(), static_cast<size_t>(EntranceHall::HALL_OF_FAME_PREVIEW_MOUNTS));
    for (Transform* m : area.fixedCanvasMounts) ExpectWallMount(boxes, *m);
    for (Transform* m : area.hallOfFamePreviewMounts) ExpectWallMount(boxes, *m);
    std::vector<Transform*> standing{area.weeklyThemePortal, area.kioskPlace};
    standing.insert(standing.end(), area.topRatedPortals.begin(), area.topRatedPortals.end());
    standing.insert(standing.end(), area.linkPortals.begin(), area.linkPortals.end());
    for (Transform* t : standing) {
        ASSERT_NE(t, nullptr);
        ExpectOnFloor(boxes, *t);
        ExpectBackToWall(boxes, *t, EntranceHall::KIOSK_SIZE.x / 2);
    }
    // The theme sign is on its plate, above the theme portal.
    const Vector3 sign = area.weeklyThemeSign->position(), portal = area.weeklyThemePortal->position();
    EXPECT_GT(sign.y, 4);
    EXPECT_NEAR(sign.x, portal.x, 0.01f);
    EXPECT_TRUE(Solid(boxes, sign - area.weeklyThemeSign->forward() * 0.1f));
    // The top-rated portals read left to right from the start in period order.
    const Vector3 right = area.playerStart->right();
    for (size_t i = 1; i < area.topRatedPortals.size(); ++i)
        EXPECT_GT(Vector3::Dot(area.topRatedPortals[i]->position() - area.topRatedPortals[i - 1]->position(), right), 1)
            << "period " << i;
    // Nothing stands in the walkway between the doors.
    for (Transform* t : standing) EXPECT_GT(std::min(std::abs(t->position().x), std::abs(t->position().z)), 2.5f);
}

struct FirstRoom {
    const char* name;
    MountedRoom game::EastWing::*room;
    Vector3 position, axis;  // axis: the way the corridor grows
    float yaw;
    size_t mounts;
    bool wallMounts;
};

TEST_F(RoomsTest, EastWingHubOpensOnTheEntranceAndTheThreeCorridors) {
    game::EastWing wing = game::BuildEastWing(scene);
    const auto hub = Solids({wing.hub});
    const Vector3 h = CorridorRooms::HUB;
    ExpectWithin(Extent(hub), h, C, C, "hub");
    ExpectDoor(hub, h + Vector3{-W, 0, 0}, Vector3::Forward(), "hub west");
    ExpectDoor(hub, h + Vector3{W, 0, 0}, Vector3::Forward(), "hub east");
    ExpectDoor(hub, h + Vector3{0, 0, W}, Vector3::Right(), "hub north");
    ExpectDoor(hub, h + Vector3{0, 0, -W}, Vector3::Right(), "hub south");
    // Each door is named by the sign over it on the hub side.
    struct SignCase {
        const char* key;
        Vector3 door;
    };
    const SignCase signs[] = {{"main_gallery", h + Vector3{-C, 0, 0}},
                              {"my_paintings", CorridorRooms::MY_PAINTINGS_FIRST_ROOM + Vector3{0, 0, C}},
                              {"my_likes", CorridorRooms::LIKED_FIRST_ROOM - Vector3{C, 0, 0}},
                              {"gallery_of_the_week", CorridorRooms::GOTW_FIRST_ROOM - Vector3{0, 0, C}}};
    const auto localizers = wing.hub->gameObject()->GetComponentsInChildren<game::TextFieldLocalizer>(true);
    for (const SignCase& c : signs) {
        auto it = std::find_if(localizers.begin(), localizers.end(), [&](auto* l) { return l->locKey == c.key; });
        ASSERT_NE(it, localizers.end()) << c.key;
        const Vector3 p = (*it)->transform()->position();
        EXPECT_LT(Vector3::Distance({p.x, 0, p.z}, c.door), 1.0f) << c.key << " sign at " << Str(p);
        EXPECT_GT(p.y, RoomKit::DOOR_HEIGHT) << c.key;
    }
    // Walk from the entrance door round the monument to each corridor door.
    const Vector3 in = h + Vector3{-C, 0, 0};
    ExpectClearWalk(hub, in, h + Vector3{-6, 0, 0}, "into the hub");
    for (Vector3 corner : {Vector3{-6, 0, -6}, Vector3{-6, 0, 6}}) ExpectClearWalk(hub, h + Vector3{-6, 0, 0}, h + corner, "hub");
    ExpectClearWalk(hub, h + Vector3{-6, 0, -6}, h + Vector3{0, 0, -6}, "hub");
    ExpectClearWalk(hub, h + Vector3{0, 0, -6}, h + Vector3{0, 0, -C - 0.5f}, "to my paintings");
    ExpectClearWalk(hub, h + Vector3{-6, 0, 6}, h + Vector3{0, 0, 6}, "hub");
    ExpectClearWalk(hub, h + Vector3{0, 0, 6}, h + Vector3{0, 0, C + 0.5f}, "to the galleries of the week");
    ExpectClearWalk(hub, h + Vector3{0, 0, 6}, h + Vector3{6, 0, 6}, "hub");
    ExpectClearWalk(hub, h + Vector3{6, 0, 6}, h + Vector3{6, 0, 0}, "hub");
    ExpectClearWalk(hub, h + Vector3{6, 0, 0}, h + Vector3{C + 0.5f, 0, 0}, "to the liked paintings");
}

TEST_F(RoomsTest, HallOfFameMonumentMountsFaceOutOfItsFaces) {
    game::EastWing wing = game::BuildEastWing(scene);
    const auto boxes = Solids({wing.hub});
    ASSERT_EQ(wing.hallOfFameMounts.size(), static_cast<size_t>(CorridorRooms::HALL_OF_FAME_MOUNTS));
    for (Transform* m : wing.hallOfFameMounts) {
        ExpectWallMount(boxes, *m);
        const Vector3 out = m->position() - CorridorRooms::HUB;
        EXPECT_GT(Vector3::Dot(m->forward(), Vector3{out.x, 0, out.z}.Normalized()), 0.5f) << m->gameObject()->name;
    }
    // The first pair faces the visitor coming in from the entrance.
    EXPECT_NEAR(Vector3::Dot(wing.hallOfFameMounts[0]->forward(), Vector3::Left()), 1, 1e-4f);
}

TEST_F(RoomsTest, CorridorFirstRoomsStandWhereTheirSpawnersStartWithDoorsAtBothEnds) {
    game::EastWing wing = game::BuildEastWing(scene);
    const FirstRoom cases[] = {
        {"my paintings", &game::EastWing::myPaintingsFirstRoom, CorridorRooms::MY_PAINTINGS_FIRST_ROOM,
         Vector3::Back(), CorridorRooms::MY_PAINTINGS_YAW, CorridorRooms::PAINTING_MOUNTS, true},
        {"liked", &game::EastWing::likedFirstRoom, CorridorRooms::LIKED_FIRST_ROOM, Vector3::Right(),
         CorridorRooms::LIKED_YAW, CorridorRooms::PAINTING_MOUNTS, true},
        {"galleries of the week", &game::EastWing::gotwFirstRoom, CorridorRooms::GOTW_FIRST_ROOM, Vector3::Forward(),
         CorridorRooms::GOTW_YAW, CorridorRooms::PORTAL_MOUNTS, false},
    };
    for (const FirstRoom& c : cases) {
        SCOPED_TRACE(c.name);
        const MountedRoom& room = wing.*c.room;
        ASSERT_NE(room.root, nullptr);
        EXPECT_TRUE(room.root->gameObject()->activeInHierarchy());
        EXPECT_LT(Vector3::Distance(room.root->position(), c.position), 1e-4f);
        EXPECT_NEAR(room.root->eulerAngles().y, c.yaw, 0.01f);
        const auto boxes = Solids({room.root});
        const Vector3 across = Vector3::Cross(Vector3::Up(), c.axis);
        ExpectDoor(boxes, c.position - c.axis * W, across, "hub end");
        ExpectDoor(boxes, c.position + c.axis * W, across, "far end, where the next room joins");
        ASSERT_EQ(room.mounts.size(), c.mounts);
        for (Transform* m : room.mounts) {
            if (c.wallMounts) {
                ExpectWallMount(boxes, *m);
            } else {
                ExpectOnFloor(boxes, *m);
                ExpectBackToWall(boxes, *m, 1.0f);
            }
        }
        // The mounts run from the hub end outwards.
        EXPECT_LT(Vector3::Dot(room.mounts.front()->position() - c.position, c.axis),
                  Vector3::Dot(room.mounts.back()->position() - c.position, c.axis));
        // Door to door down the middle, over the room's middle where a player who walks past
        // the last room is glided back to.
        ExpectClearWalk(boxes, c.position - c.axis * (C + 0.4f), c.position + c.axis * (C + 0.4f), "down the room");
    }
}

// The templates as the spawners use them: a clone stepped 22 along the corridor from the
// template's own position continues the room with no gap in the side walls.
TEST_F(RoomsTest, CorridorTemplatesAreOneCellLongAndJoinEndToEnd) {
    struct TemplateCase {
        const char* name;
        MountedRoom (*build)();
        size_t mounts;
    };
    const TemplateCase cases[] = {{"my paintings", game::BuildMyPaintingsRoomTemplate, CorridorRooms::PAINTING_MOUNTS},
                                  {"liked", game::BuildLikedRoomTemplate, CorridorRooms::PAINTING_MOUNTS},
                                  {"galleries of the week", game::BuildGotwRoomTemplate, CorridorRooms::PORTAL_MOUNTS}};
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.name);
        MountedRoom t = c.build();
        ASSERT_NE(t.root, nullptr);
        EXPECT_FALSE(t.root->gameObject()->activeSelf()) << "a template waits to be cloned";
        EXPECT_EQ(t.mounts.size(), c.mounts);
        for (Transform* m : t.mounts) EXPECT_TRUE(m->IsChildOf(*t.root));
        const Box e = Extent(Solids({t.root}));
        EXPECT_NEAR(e.max.z - e.min.z, CorridorRooms::LENGTH, 1e-3f);
        EXPECT_NEAR(e.max.x - e.min.x, 2 * CorridorRooms::HALF_WIDTH, 1e-3f);

        Transform* next = engine::Object::Instantiate(*t.root);
        next->SetPosition({0, 0, CorridorRooms::LENGTH});
        next->gameObject()->SetActive(true);
        const auto boxes = Solids({t.root, next});
        const float side = CorridorRooms::HALF_WIDTH - RoomKit::WALL / 2;
        for (float z = -C + 0.1f; z < CorridorRooms::LENGTH + C; z += 0.5f)
            for (float s : {-1.0f, 1.0f}) ASSERT_TRUE(Solid(boxes, {s * side, 2, z})) << "gap in the side wall at z " << z;
        for (float z : {W, C + RoomKit::WALL / 2}) ExpectDoor(boxes, {0, 0, z}, Vector3::Right(), "between the rooms");
        ExpectClearWalk(boxes, {0, 0, -C - 0.4f}, {0, 0, CorridorRooms::LENGTH + C + 0.4f}, "through both rooms");
        engine::Object::DestroyImmediate(next->gameObject());
    }
}

TEST_F(RoomsTest, TopRatedHallLeadsStraightIntoAGalleryOfSegmentsTenApart) {
    game::TopRatedManager::currentTimePeriod = game::TopRatedTimePeriod::Week;
    game::TopRatedArchitecture arch = game::BuildTopRatedArchitecture(scene);
    game::TopRatedManager::currentTimePeriod = game::TopRatedTimePeriod::AllTime;
    MountedRoom segment = game::BuildTopRatedRoomTemplate();
    ASSERT_NE(segment.root, nullptr);
    EXPECT_FALSE(segment.root->gameObject()->activeSelf());
    ASSERT_EQ(segment.mounts.size(), static_cast<size_t>(game::TopRatedRooms::SEGMENT_MOUNTS));
    const Box e = Extent(Solids({segment.root}));
    EXPECT_NEAR(e.max.x - e.min.x, game::TopRatedRooms::SEGMENT, 1e-3f);

    std::vector<Transform*> roots{arch.root};
    for (int i = 0; i < 3; ++i) {
        Transform* room = engine::Object::Instantiate(*segment.root);
        room->SetPosition({game::TopRatedRooms::SEGMENT * static_cast<float>(i), 0, 0});
        room->gameObject()->SetActive(true);
        roots.push_back(room);
    }
    const auto boxes = Solids(roots);
    const Vector3 start = arch.playerStart->position();
    EXPECT_NEAR(start.x, -30, 0.5f);
    ExpectOnFloor(boxes, *arch.playerStart);
    EXPECT_NEAR(Vector3::Dot(arch.playerStart->forward(), Vector3::Right()), 1, 1e-4f);
    ExpectClearWalk(boxes, start, {25, 0, 0}, "from the start down the gallery");
    // The side walls run on from the hall's mouth through every join.
    const float side = game::TopRatedRooms::HALF_WIDTH - RoomKit::WALL / 2;
    for (float x = -5.4f; x < 25; x += 0.5f)
        for (float s : {-1.0f, 1.0f}) ASSERT_TRUE(Solid(boxes, {x, 2, s * side})) << "gap at x " << x;
    ExpectOnFloor(boxes, *arch.returnPortal);
    ExpectBackToWall(boxes, *arch.returnPortal, 1);
    // Mounts of the clones hang on their walls, ranks facing each other in pairs.
    for (size_t r = 1; r < roots.size(); ++r)
        for (Transform* m : roots[r]->gameObject()->GetComponentsInChildren<Transform>(true))
            if (m->gameObject()->name.rfind("Top Rated Mount", 0) == 0) ExpectWallMount(boxes, *m);
    EXPECT_NEAR(Vector3::Dot(segment.mounts[0]->position() - segment.mounts[1]->position(), Vector3::Right()), 0, 1e-4f);
    EXPECT_LT(segment.mounts[1]->position().x, segment.mounts[2]->position().x);
    // The title shows the period chosen when the scene was built.
    ASSERT_NE(arch.periodText, nullptr);
    EXPECT_EQ(arch.periodText->text(), game::TopRatedTimePeriodExtensions::Title(game::TopRatedTimePeriod::Week));
    EXPECT_NE(arch.periodText->text(), game::TopRatedTimePeriodExtensions::Title(game::TopRatedTimePeriod::AllTime));
    // A change of language writes it again, from the period in force.
    game::TopRatedManager::currentTimePeriod = game::TopRatedTimePeriod::Month;
    game::Localizer::LanguageChangedEvent.Invoke();
    game::TopRatedManager::currentTimePeriod = game::TopRatedTimePeriod::AllTime;
    EXPECT_EQ(arch.periodText->text(), game::TopRatedTimePeriodExtensions::Title(game::TopRatedTimePeriod::Month));
}

}  // namespace
