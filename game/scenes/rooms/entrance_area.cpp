// The entrance hall. Its walls are split by the four doors into eight stretches of 8.5,
// and each stretch is given one purpose so nothing crowds: the east wall carries the
// top-rated portals either side of the door under the title, the south wall this week's
// hall of fame, the north wall the weekly-theme portal (west) and two fixed canvases
// (east), the west wall the link portals (north) and the kiosk between two fixed canvases
// (south). The floor keeps a cross of clear walkway between the four doors; the easel
// stands in the north-east quarter, in sight of the start and well clear of the portals
// on the east wall, and a plinth and a bench furnish the southern quarters. The visitors'
// lift comes up under the player's start, on the west arm of the cross, and its car closes
// the floor flush once it is up, so the walkway stays clear.
#include "game/scenes/rooms/entrance_area.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "game/scenes/architecture.h"

namespace game {

using namespace engine;

namespace {

using Axis = RoomKit::Axis;
using Hall = EntranceHall;

constexpr float IN = RoomKit::INNER;  // inner faces of the walls
// Middles of the two pieces of wall either side of a door.
constexpr float STRETCH_NEAR = 4.3f, STRETCH_MID = 6.25f, STRETCH_FAR = 8.2f;
// Floor anchors stand this far out from the wall face.
constexpr float PORTAL_OUT = 0.6f;
constexpr float SIGN_Y = 5.4f;

// The visitors' lift car: a floor that closes the opening flush with the hall when it is
// up, with a border inlaid round it like the square under the roof light.
constexpr float CAR_FLOOR_DEPTH = 0.3f, CAR_GAP = 0.05f;

Vector3 IntroLiftCentre() { return {Hall::PLAYER_START.x, 0, Hall::PLAYER_START.z}; }

// A closed shaft under a square opening of `opening` at floor level around `top`: four
// walls from under the floor slab down to `depth`, built in courses of `course` (their
// joints are the ink lines on the walls), and a bottom below.
void Shaft(Transform& hall, const std::string& name, Vector3 top, float opening, float depth, float course) {
    const float half = opening / 2, w = opening + 2 * RoomKit::WALL;
    const std::string wallName = name + " Wall", bottomName = name + " Bottom";
    for (float upper = -RoomKit::SLAB; upper > -depth + 0.001f; upper -= course) {
        const float lower = std::max(upper - course, -depth), height = upper - lower, y = (upper + lower) / 2;
        for (float s : {-1.0f, 1.0f}) {
            ArchBlock(hall, wallName.c_str(), top + Vector3{s * (half + RoomKit::WALL / 2), y, 0}, {RoomKit::WALL, height, w});
            ArchBlock(hall, wallName.c_str(), top + Vector3{0, y, s * (half + RoomKit::WALL / 2)}, {opening, height, RoomKit::WALL});
        }
    }
    ArchBlock(hall, bottomName.c_str(), top + Vector3{0, -depth - RoomKit::SLAB / 2, 0}, {w, RoomKit::SLAB, w});
}

Transform* BuildIntroLiftCar(Transform& hall) {
    GameObject* car = GameObject::Create("Intro Lift Car", &hall);
    car->transform()->SetLocalPosition(IntroLiftCentre());
    Transform& t = *car->transform();
    const float size = Hall::INTRO_LIFT_OPENING - 2 * CAR_GAP;
    // Its top a hair under the floor round it, so the two never fight.
    ArchBlock(t, "Car Floor", {0, -0.01f - CAR_FLOOR_DEPTH / 2, 0}, {size, CAR_FLOOR_DEPTH, size});
    constexpr float INLAY = 0.2f, INLAY_HEIGHT = 0.02f;
    const float edge = size / 2 - INLAY / 2 - 0.1f;
    for (float s : {-1.0f, 1.0f}) {
        ArchBlock(t, "Car Inlay", {s * edge, -0.01f + INLAY_HEIGHT / 2, 0}, {INLAY, INLAY_HEIGHT, 2 * edge + INLAY});
        ArchBlock(t, "Car Inlay", {0, -0.01f + INLAY_HEIGHT / 2, s * edge}, {2 * edge - INLAY, INLAY_HEIGHT, INLAY});
    }
    return &t;
}

void BuildShell(Transform& hall) {
    const float c = RoomKit::CELL, edge = RoomKit::HALF_CELL - RoomKit::WALL / 2;
    const Vector3 pit = Hall::EASEL_STATION, lift = IntroLiftCentre();
    // Two halves, each round one opening: the visitors' lift in the west, the easel's in the east.
    const Vector2 half{c / 2, c}, easelPit{Hall::EASEL_PIT, Hall::EASEL_PIT};
    const Vector2 liftOpening{Hall::INTRO_LIFT_OPENING, Hall::INTRO_LIFT_OPENING};
    RoomKit::Slab(hall, "Floor", {-c / 4, 0, 0}, half, 0, lift, liftOpening);
    RoomKit::Slab(hall, "Floor", {c / 4, 0, 0}, half, 0, pit, easelPit);
    RoomKit::Slab(hall, "Ceiling", {}, {c, c}, Hall::HEIGHT + RoomKit::SLAB, {}, {Hall::SKYLIGHT, Hall::SKYLIGHT});
    RoomKit::SkylightFrame(hall, {}, Hall::SKYLIGHT, Hall::HEIGHT + RoomKit::SLAB);
    for (Vector3 out : {Vector3::Left(), Vector3::Right(), Vector3::Back(), Vector3::Forward()}) {
        const bool alongX = out.z != 0;
        const Axis axis = alongX ? Axis::X : Axis::Z;
        RoomKit::Wall(hall, "Wall", out * edge, alongX ? c : c - 2 * RoomKit::WALL, Hall::HEIGHT, axis, true);
        RoomKit::DoorFrame(hall, out * IN, axis, -out);
        // A skirting round the hall, broken at the doors.
        for (float s : {-1.0f, 1.0f}) {
            const float along = s * (RoomKit::DOOR_WIDTH / 2 + 0.3f + (IN - RoomKit::DOOR_WIDTH / 2 - 0.3f) / 2);
            const float length = IN - RoomKit::DOOR_WIDTH / 2 - 0.3f;
            const Vector3 at = out * (IN - 0.075f) + (alongX ? Vector3{along, 0.125f, 0} : Vector3{0, 0.125f, along});
            ArchBlock(hall, "Skirting", at, alongX ? Vector3{length, 0.25f, 0.15f} : Vector3{0.15f, 0.25f, length});
        }
    }
    Shaft(hall, "Shaft", pit, Hall::EASEL_PIT, Hall::EASEL_SHAFT_DEPTH, Hall::EASEL_SHAFT_DEPTH);
    // Courses a little under head height, so a rider sees the joints slide past.
    Shaft(hall, "Lift Shaft", lift, Hall::INTRO_LIFT_OPENING, Hall::INTRO_LIFT_DEPTH + CAR_FLOOR_DEPTH + 0.1f, 1.5f);
}

// A plinth with a turned cube on it, a bench facing the hall-of-fame wall, and a square
// set into the floor under the roof light.
void Furnish(Transform& hall) {
    constexpr float INLAY = 0.3f, INLAY_HEIGHT = 0.02f;
    const float edge = Hall::SKYLIGHT / 2 - INLAY / 2;
    for (float s : {-1.0f, 1.0f}) {
        ArchBlock(hall, "Floor Inlay", {s * edge, INLAY_HEIGHT / 2, 0}, {INLAY, INLAY_HEIGHT, Hall::SKYLIGHT});
        ArchBlock(hall, "Floor Inlay", {0, INLAY_HEIGHT / 2, s * edge}, {Hall::SKYLIGHT - 2 * INLAY, INLAY_HEIGHT, INLAY});
    }
    ArchBlock(hall, "Plinth", {6.5f, 0.55f, -5.5f}, {1.2f, 1.1f, 1.2f});
    GameObject* cube = ArchBlock(hall, "Sculpture", {6.5f, 1.75f, -5.5f}, {0.9f, 0.9f, 0.9f});
    cube->transform()->SetLocalRotation(Quaternion::Euler(35, 45, 0));
    ArchBlock(hall, "Bench", {-5, 0.225f, -5}, {3, 0.45f, 0.7f});
}

}  // namespace

EntranceArea BuildEntranceArea(Scene scene) {
    EntranceArea area;
    area.root = RoomKit::Root(scene, "Entrance Hall", {}, 0);
    Transform& hall = *area.root;
    BuildShell(hall);
    Furnish(hall);

    const Vector3 intoFromEast = Vector3::Left(), intoFromWest = Vector3::Right();
    const Vector3 intoFromNorth = Vector3::Back(), intoFromSouth = Vector3::Forward();

    area.playerStart = RoomKit::Anchor(hall, "Player Start", Hall::PLAYER_START, Vector3::Right());
    area.introLiftCar = BuildIntroLiftCar(hall);

    // East wall: the title over the door, the top-rated portals either side under their name.
    RoomKit::Sign(hall, "museum_title", {IN, 5.6f, 0}, intoFromEast, {7, 1.6f}, 130);
    const float topRatedZ[] = {STRETCH_FAR, STRETCH_NEAR, -STRETCH_NEAR, -STRETCH_FAR};
    for (int i = 0; i < 4; ++i)
        area.topRatedPortals[i] = RoomKit::Anchor(hall, "Top Rated Portal " + std::to_string(i),
                                                  {IN - PORTAL_OUT, 0, topRatedZ[i]}, intoFromEast);
    for (float s : {-1.0f, 1.0f})
        RoomKit::Sign(hall, "top_rated", {IN, SIGN_Y - 1, s * STRETCH_MID}, intoFromEast, {5.6f, 0.8f}, 60);

    // North wall: the weekly-theme portal with its theme plate, two fixed canvases.
    area.weeklyThemePortal =
        RoomKit::Anchor(hall, "Weekly Theme Portal", {-STRETCH_MID, 0, IN - PORTAL_OUT}, intoFromNorth);
    const Vector3 themePlate{-STRETCH_MID, SIGN_Y, IN};
    RoomKit::Plate(hall, "Weekly Theme Plate", themePlate, intoFromNorth, {6, 1.2f});
    area.weeklyThemeSign =
        RoomKit::Mount(hall, "Weekly Theme Sign", themePlate + intoFromNorth * RoomKit::PLATE_DEPTH, intoFromNorth);
    for (float x : {STRETCH_NEAR, STRETCH_FAR})
        area.fixedCanvasMounts.push_back(
            RoomKit::Mount(hall, "Fixed Canvas Mount", {x, RoomKit::CANVAS_Y, IN}, intoFromNorth));

    // West wall: the link portals, and the kiosk between two fixed canvases.
    const float linkZ[] = {STRETCH_NEAR, STRETCH_FAR};
    for (int i = 0; i < 2; ++i)
        area.linkPortals[i] =
            RoomKit::Anchor(hall, "Link Portal " + std::to_string(i), {-IN + PORTAL_OUT, 0, linkZ[i]}, intoFromWest);
    const float kioskX = -IN + Hall::KIOSK_SIZE.x / 2;
    area.kioskPlace = RoomKit::Anchor(hall, "Kiosk Place", {kioskX, 0, -STRETCH_MID}, intoFromWest);
    ArchBlock(hall, "Kiosk Pad", {kioskX, 0.01f, -STRETCH_MID}, {Hall::KIOSK_SIZE.x, 0.02f, Hall::KIOSK_SIZE.y});
    for (float z : {-3.2f, -9.3f})
        area.fixedCanvasMounts.push_back(
            RoomKit::Mount(hall, "Fixed Canvas Mount", {-IN, RoomKit::CANVAS_Y, z}, intoFromWest));

    // South wall: this week's hall of fame, three either side of the door.
    for (float x : {8.75f, 6.25f, 3.75f, -3.75f, -6.25f, -8.75f})
        area.hallOfFamePreviewMounts.push_back(RoomKit::Mount(
            hall, "Hall Of Fame Preview Mount " + std::to_string(area.hallOfFamePreviewMounts.size()),
            {x, RoomKit::CANVAS_Y, -IN}, intoFromSouth));
    RoomKit::Sign(hall, "hall_of_fame", {0, SIGN_Y - 0.8f, -IN}, intoFromSouth, {6.5f, 0.9f}, 64);

    // The easel faces the start across the hall; its lever stands to the painter's right,
    // on the side away from the canvases on the north wall.
    area.easelStation = RoomKit::Anchor(hall, "Easel Station", Hall::EASEL_STATION, Vector3::Left());
    area.lever = RoomKit::Anchor(hall, "Easel Lever", Hall::EASEL_STATION + Vector3{-0.6f, 0, -2.4f}, Vector3::Left());
    return area;
}

}  // namespace game
