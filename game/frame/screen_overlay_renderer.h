// Draws the full-screen overlays (ScreenOverlay: the loading screen's and the fade-in's
// colour) over everything else, interface included, each enabled one as a quad of its
// colour across the screen, in creation order. Install() once at start-up.
// Depends on ScreenOverlay and the renderer's hook and quad batch (no GL).
#pragma once

#include "engine/render/render_hooks.h"

namespace game {

class ScreenOverlayRenderer : public engine::RenderHook {
public:
    // Adds the process-wide hook (idempotent).
    static void Install();
    void DrawOverlay(engine::QuadBatch& batch, engine::Vector2Int screenSize) override;
    // After the interface's canvases.
    int HookOrder() const override { return 1000; }
};

}  // namespace game
