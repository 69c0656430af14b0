// RenderHook: how layers above the renderer (the interface toolkit, text) draw in the
// frame without touching GL. DrawWorld runs for each camera after its scene, with the
// camera's view set and depth testing against what it drew (world-space canvases: signs,
// name labels, kiosk screens). DrawOverlay runs once after every camera, over the whole
// screen, in screen pixels with (0, 0) at the lower left (screen-space canvases).
// Hooks run in HookOrder() (lower first), then in the order added. A hook must not call
// Camera::Render (the pass it is drawing in would be reset). Main thread only.
#pragma once

#include "engine/math/vector.h"

namespace engine {

class Camera;
class QuadBatch;

class RenderHook {
public:
    virtual ~RenderHook();
    virtual void DrawWorld(const Camera& camera, QuadBatch& batch) { (void)camera; (void)batch; }
    virtual void DrawOverlay(QuadBatch& batch, Vector2Int screenSize) { (void)batch; (void)screenSize; }
    virtual int HookOrder() const { return 0; }

    // A hook is removed automatically when destroyed.
    static void Add(RenderHook* hook);
    static void Remove(RenderHook* hook);
};

}  // namespace engine
