// PaintShotReceiver: what a "Shootable" object implements to react to a paint-gun shot
// (a light diamond shatters, a horse takes the shot's colour) instead of taking a splat.
// A component of the hit object that derives from it is found by the gun's ray; an object
// tagged "Shootable" without one simply absorbs the shot. Depends on the colour type only.
#pragma once

#include "engine/math/color.h"

namespace game {

class PaintShotReceiver {
public:
    virtual ~PaintShotReceiver() = default;
    // `color` is the colour the shot would have painted.
    virtual void OnPaintShot(engine::Color color) = 0;
};

}  // namespace game
