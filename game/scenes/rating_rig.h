// Rating mode's scene objects: the RatingSystem, its panel on its own screen canvas
// (following dark mode), and the zoom manager the painting view already drives, shared
// so that one manager owns the camera's field of view. A scene calls BuildRatingRig once
// after building its player and, when it paints too, after BuildPaintingRig; it also
// registers the player's step for finished paintings.
// Depends on the rating and painting layers and the player; never on a particular scene.
#pragma once

#include "engine/core/scene_manager.h"
#include "game/painting/zoom_and_rotate_manager.h"
#include "game/player/player.h"
#include "game/rating/rating_system.h"
#include "game/rating/rating_ui.h"

namespace game {

struct RatingRig {
    RatingSystem* ratingSystem = nullptr;
    RatingUI* ratingUI = nullptr;
    ZoomAndRotateManager* zoomManager = nullptr;  // shared with the painting rig when there is one
};

// Builds the rig in `scene` for `player`'s camera (none: the zoom drives nothing).
RatingRig BuildRatingRig(engine::Scene scene, Player* player);

}  // namespace game
