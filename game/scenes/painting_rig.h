// The painting mode's scene objects: one DrawingSystem with everything it draws with (the
// 512 x 512 bake target, the dab template and its pool, the straight-line object, the
// shape-fill mesh, the built-in tips and patterns, the canvas ray's layer), the zoom and
// roll manager driving the player's camera rig, and the drawing panel on its own screen
// canvas, sliding in and out with the session. The upload banner follows the network
// layer's upload events for as long as the panel lives. A scene calls BuildPaintingRig
// once after building its player; canvases find the system with
// engine::FindObjectOfType<DrawingSystem>() and start a session with EnterDrawingMode.
// Depends on the painting, player and network layers; never on a particular scene.
#pragma once

#include "engine/core/scene_manager.h"
#include "game/painting/drawing_system.h"
#include "game/painting/drawing_ui.h"
#include "game/painting/zoom_and_rotate_manager.h"
#include "game/player/player.h"

namespace game {

struct PaintingRig {
    DrawingSystem* drawingSystem = nullptr;
    ZoomAndRotateManager* zoomManager = nullptr;
    DrawingUI* drawingUI = nullptr;
};

// Builds the rig in `scene` for `player`'s camera (head -> rotater -> camera, as
// PlayerBuilder makes it). Without a player camera the zoom manager drives nothing.
PaintingRig BuildPaintingRig(engine::Scene scene, Player* player);

// The zoom and roll manager alone, driving `player`'s camera rig; the rating rig builds
// one with it when the scene has no painting rig to share.
ZoomAndRotateManager* BuildZoomManager(engine::Scene scene, Player* player);

}  // namespace game
