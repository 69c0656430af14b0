// FitToCanvasWidth: shrinks a screen-space panel that is wider than its canvas (a tall
// phone held upright) so the whole panel stays on screen; it never grows one. Checked each
// frame, so turning the device or resizing the window follows at once. Depends on the
// engine's object model and UI canvas only.
#pragma once

#include "engine/core/component.h"

namespace game {

class FitToCanvasWidth : public engine::Clonable<FitToCanvasWidth> {
public:
    float designWidth = 0;  // the panel's width at scale 1, in canvas units
    float margin = 32;      // kept free at each side, in canvas units

    void LateUpdate() override;
    // The scale that fits `designWidth` plus margins into `canvasWidth`: at most 1.
    static float ScaleFor(float designWidth, float margin, float canvasWidth);
};

}  // namespace game
