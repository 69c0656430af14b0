// The entrance hall at cell (0, 0), where every visit to the museum starts: a tall hall
// under a roof light with a door in the middle of each wall (west, north and south into
// the endless rooms, east into the east wing), the game's title over the east door and
// places for everything the hall offers: the lift that brings a new visitor up from
// below, the player's easel over its lift shaft, the login kiosk, the portals to this week's theme, to the top-rated periods and to the
// outside links, this week's theme sign, four fixed canvases and the preview wall of
// this week's hall of fame. The hall is architecture and anchors only (the lift car is
// architecture too: up, it is the floor under the start); what stands on the anchors,
// and what moves the car, is built and placed by the scene.
// Anchors are empty objects whose local +z points into the hall: wall mounts sit just
// off the wall face at canvas height, floor anchors (player, easel, lever, kiosk,
// portals) on the floor. Depends on the shared room shapes; nothing of the galleries,
// portals, easel or the player.
#pragma once

#include <array>
#include <vector>

#include "engine/core/scene_manager.h"
#include "engine/math/vector.h"
#include "game/scenes/rooms/room_kit.h"

namespace game {

struct EntranceHall {
    static constexpr float HEIGHT = 8;
    static constexpr float SKYLIGHT = 8;
    // The easel's lift: a square hole in the floor over a shaft this deep.
    static constexpr float EASEL_PIT = 3;
    static constexpr float EASEL_SHAFT_DEPTH = 10;
    static constexpr engine::Vector3 PLAYER_START{-7, 0.05f, 0};
    // The visitors' lift comes up under the player's start: an opening this wide in the
    // floor over a closed shaft this deep, whose car closes the opening flush at the top.
    static constexpr float INTRO_LIFT_OPENING = 2.6f;
    static constexpr float INTRO_LIFT_DEPTH = 9;
    static constexpr engine::Vector3 EASEL_STATION{4.5f, 0, 6};
    static constexpr engine::Vector2 KIOSK_SIZE{2, 2};
    static constexpr int FIXED_CANVASES = 4;
    static constexpr int HALL_OF_FAME_PREVIEW_MOUNTS = 6;
};

struct EntranceArea {
    engine::Transform* root = nullptr;  // the hall, at the middle of cell (0, 0) on the floor
    engine::Transform* playerStart = nullptr;  // looking down the hall towards the east door
    // The visitors' lift car, up: its origin the middle of its floor's top, flush with the
    // hall floor under the player's start. The scene sends it down to ride it up; the
    // shaft below is INTRO_LIFT_OPENING square and INTRO_LIFT_DEPTH deep under the car.
    engine::Transform* introLiftCar = nullptr;
    // The middle of the easel pit at floor level, +z towards where the painter stands;
    // the shaft below is EASEL_PIT square and EASEL_SHAFT_DEPTH deep.
    engine::Transform* easelStation = nullptr;
    engine::Transform* lever = nullptr;  // beside the pit, on the floor
    engine::Transform* kioskPlace = nullptr;  // KIOSK_SIZE of floor against the west wall
    engine::Transform* weeklyThemePortal = nullptr;
    engine::Transform* weeklyThemeSign = nullptr;  // face of the plate above that portal
    // By period, in TopRatedTimePeriod order: all time, year, month, week (left to right
    // from the player's start).
    std::array<engine::Transform*, 4> topRatedPortals{};
    // In ExternalLink order.
    std::array<engine::Transform*, 2> linkPortals{};
    std::vector<engine::Transform*> fixedCanvasMounts;         // for the hard-coded canvases
    std::vector<engine::Transform*> hallOfFamePreviewMounts;   // left to right along the south wall
};

EntranceArea BuildEntranceArea(engine::Scene scene);

}  // namespace game
