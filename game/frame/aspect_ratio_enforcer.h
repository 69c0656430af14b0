// AspectRatioEnforcer: widens the painting camera's field of view on screens narrower
// than 16:9, so the canvas still fits. FOVAdjust runs from 1 (16:9 or wider) to 2
// (tall portrait) and is recomputed on the first frame and whenever the screen size
// changes, raising FOVChanged each time. Depends on the engine (screen size).
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/math/vector.h"

namespace game {

class AspectRatioEnforcer : public engine::Clonable<AspectRatioEnforcer> {
public:
    static constexpr float TARGET_ASPECT_RATIO = 1.7777778f;

    // Shared by the whole game, so the painting camera needs no reference to the
    // enforcer; 1 until one has computed it.
    static inline engine::Event<> FOVChanged;
    static float FOVAdjust() { return fovAdjust; }

    void Start() override;
    void Update() override;
    // Recomputes FOVAdjust from the current screen size and raises FOVChanged.
    void AdjustFOV();
    // The multiplier for a screen size (pure; 1 for a degenerate size).
    static float ComputeFOVAdjust(int width, int height);

    // A test hook only (the game never sets it): replaces the engine's screen size.
    static inline std::function<engine::Vector2Int()> screenSize;

private:
    static engine::Vector2Int CurrentScreenSize();
    static inline float fovAdjust = 1.0f;
    int lastWidth = 0;
    int lastHeight = 0;
};

}  // namespace game
