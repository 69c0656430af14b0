/*
 * Paints each overlay that is not fully transparent as one untextured quad over the whole screen,
 * from a hook registered once per process. Overlays are searched for at every draw, so they need
 * no registration of their own.
 */
#include "game/frame/screen_overlay_renderer.h"

#include "engine/core/game_object.h"
#include "engine/render/quad_batch.h"
#include "game/frame/screen_overlay.h"

namespace game {

void ScreenOverlayRenderer::Install() {
    static ScreenOverlayRenderer* hook = nullptr;
    if (hook) return;
    hook = new ScreenOverlayRenderer();  // lives for the process, like the hook list itself
    engine::RenderHook::Add(hook);
}

void ScreenOverlayRenderer::DrawOverlay(engine::QuadBatch& batch, engine::Vector2Int screenSize) {
    bool any = false;
    for (ScreenOverlay* o : engine::FindObjectsOfType<ScreenOverlay>()) {
        engine::Color c = o->color();
        // A faded-out overlay adds no quad, and with none added the flush is skipped too.
        if (c.a <= 0) continue;
        batch.SetDepthTest(false);
        batch.DrawRect(nullptr, engine::Rect(0, 0, static_cast<float>(screenSize.x), static_cast<float>(screenSize.y)),
                       {0, 0}, {1, 1}, engine::Color32::FromColor(c));
        any = true;
    }
    if (any) batch.Flush();
}

}  // namespace game
