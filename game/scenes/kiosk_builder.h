// Builder of the login kiosk: a white outlined stand with the kiosk's screen on top,
// standing on a floor anchor and facing into the room, and the player's way of using it.
// Depends on the kiosk component and the museum's building blocks; the kiosk itself must not
// depend on it.
#pragma once

#include "engine/core/transform.h"
#include "game/accounts/login_kiosk.h"

namespace game {

struct KioskLook {
    static constexpr float SCREEN_HEIGHT = 1.45f;  // the screen's middle above the floor, metres
    static constexpr float STAND_DEPTH = 0.3f;     // the screen's distance behind the anchor
};

// The kiosk on `floorAnchor` (whose +z points into the room, towards the player).
LoginKiosk* BuildLoginKiosk(engine::Transform& floorAnchor);

}  // namespace game
