// VisibilityTest: a camera's optional second test after its frustum, for scenes that know
// what hides what (rooms behind walls). Before a pass the camera hands itself to
// BeginPass; then every box that passed the frustum, renderers and world canvases alike,
// is asked MayBeVisible and skipped on false. A test may only say false of boxes that
// cannot be seen from the pose BeginPass was given. It decides what is drawn, nothing else:
// objects stay active, keep their physics and run their updates.
// Main thread only. Depends on the bounds type alone.
#pragma once

#include "engine/render/bounds.h"

namespace engine {

class Camera;

class VisibilityTest {
public:
    virtual ~VisibilityTest() = default;
    virtual void BeginPass(const Camera& camera) = 0;
    virtual bool MayBeVisible(const Bounds& worldBounds) const = 0;
};

}  // namespace engine
