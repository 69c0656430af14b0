// The interface's way into the frame: a render hook that, once per frame, has every canvas
// prepare its draw list (world canvases keep theirs while nothing in them changes), then
// draws world canvases with each camera that sees their layer (with depth, among the 3D
// objects) and screen canvases over everything, lowest sorting order first. Install() once
// at start-up (the game and the tests do).
// Main thread only. Depends on the canvases and the renderer's hook and quad batch.
#pragma once

#include <array>

#include <vector>

#include "engine/render/quad_batch.h"
#include "engine/render/render_hooks.h"
#include "engine/ui/canvas.h"

namespace engine {

class UIRenderer : public RenderHook {
public:
    // Adds the process-wide hook (idempotent).
    static void Install();
    static UIRenderer* Instance();

    void DrawWorld(const Camera& camera, QuadBatch& batch) override;
    void DrawOverlay(QuadBatch& batch, Vector2Int screenSize) override;
    int HookOrder() const override { return 100; }

    // Lays out and collects every canvas for this frame (done once per frame; callable
    // early by code that needs the layout before drawing).
    void Prepare(Vector2Int screenSize);
    // Draws one list: world lists in world space, screen lists in screen pixels.
    static void Draw(const UIDrawList& list, QuadBatch& batch);
    // Quads drawn in the last frame (tests and benchmarks).
    size_t lastQuadCount = 0;

private:
    struct Entry {
        Ref<Canvas> canvas;
        int layer = 0;
        const UIDrawList* list = nullptr;  // the canvas's own, valid while it lives
        // World canvases: the corners of the box around their quads, in world space,
        // so that a camera skips the canvases it cannot see.
        std::array<Vector3, 8> worldCorners{};
        bool empty = true;
    };
    std::vector<Entry> entries;
    int preparedFrame = -1;
    Vector2Int preparedSize{0, 0};
};

}  // namespace engine
