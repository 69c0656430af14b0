// The player's step for finished gallery paintings: using one whose status is for viewing
// (step one waiting, complete, viewed only, hall of fame, my paintings, my likes) asks
// the player's control off on the rating system's behalf and enters rating mode with the
// player's camera rig; leaving gives control back. Blank and step-one canvases are the
// painting mode's, which is tried first; the two steps live side by side.
// Depends on the rating system, the gallery canvases and the player; the scenes call it.
#pragma once

#include "game/gallery/painting_status.h"

namespace game {

class PaintingCanvas;
class Player;

class RatingInteraction {
public:
    // The player's step, under this name, tried right after the painting mode's.
    static constexpr const char* NAME = "rating";
    static constexpr int ORDER_OFFSET = 1;
    // Registers the step (replaces an earlier one).
    static void Register();
    static bool OpensRatingMode(PaintingStatus status);
    // False (nothing done) for a canvas that is not rated or without a rating system.
    static bool OpenCanvas(Player& player, PaintingCanvas& canvas);
};

}  // namespace game
