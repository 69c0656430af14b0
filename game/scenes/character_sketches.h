// CharacterSketches: the museum's characters as ink-on-paper figures drawn in code, each
// as a short loop of frames (standing, breathing, blinking and a little talking bob) for
// an NPC's sprite renderer. The cast, the ghosts and the guards each have their own look.
// Drawn on the CPU into transparent textures on each call; no image files.
// Depends on InkSketch and the engine's sprites only.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/sprite.h"

namespace game {

enum class CharacterLook {
    Guide,
    ThemeHerald,
    Critic,
    Restorer,
    Collector,
    Doorkeeper,
    Pigeon,
    SleepyVisitor,
    SheetGhost,
    WispGhost,
    TopHatGhost,
    Guard,
    GuardCaptain,
};

class CharacterSketches {
public:
    static constexpr int PIXELS = 256;
    // A picture is 2.1 units square; figures stand on its lower edge, the pivot.
    static constexpr float PIXELS_PER_UNIT = PIXELS / 2.1f;
    static constexpr float PICTURE_SIZE = PIXELS / PIXELS_PER_UNIT;
    // Frames a second of every loop.
    static constexpr float FRAME_RATE = 4.0f;

    // The loop of `look`, in showing order (poses repeat, pictures are shared).
    static std::vector<std::shared_ptr<engine::Sprite>> Frames(CharacterLook look);
    // The loop for the Halloween season: the same figure in a costume.
    static std::vector<std::shared_ptr<engine::Sprite>> HalloweenFrames(CharacterLook look);
};

}  // namespace game
