// The painting mode in a walking scene: the painting rig (painting_rig.h: the
// DrawingSystem with everything it draws with, the zoom manager and the panel) and the
// player's step for canvases: using a blank or step-one
// gallery canvas, an easel or a fixed canvas asks the player's control off and enters
// painting mode with the player's camera; leaving gives control back. Canvases of the
// other statuses are left to the step after this one (rating mode, rating_rig.h).
// Depends on the painting mode, the canvases and the player; the scenes call it.
#pragma once

#include "engine/core/scene_manager.h"

namespace game {

class DrawingSystem;
class PaintingCanvas;
class Player;

class PaintingMode {
public:
    // Builds the painting rig into `scene` for `player`'s camera (none: the zoom drives
    // nothing) and registers the canvas step (idempotent).
    static DrawingSystem* Build(engine::Scene scene, Player* player = nullptr);
    // The player's canvas step, under the name "canvas"; replaces an earlier one.
    static void RegisterCanvasInteraction();
    // Whether using `canvas` paints it (else it is rated or viewed).
    static bool OpensPaintingMode(const PaintingCanvas& canvas);
    // The player's OpenCanvas: false (nothing done) for a canvas that does not paint or
    // without a drawing system in the loaded scenes.
    static bool OpenCanvas(Player& player, PaintingCanvas& canvas);
};

}  // namespace game
