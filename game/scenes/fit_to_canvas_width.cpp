/*
 * Each late update takes the width of the canvas above the panel and sets the panel's scale from
 * it.
 */
#include "game/scenes/fit_to_canvas_width.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"

namespace game {

float FitToCanvasWidth::ScaleFor(float designWidth, float margin, float canvasWidth) {
    const float needed = designWidth + 2 * margin;
    if (needed <= 0 || canvasWidth <= 0) return 1;
    // A 1168 panel with margins of 32 needs 1232, so a 616 canvas gives 0.5.
    return std::min(1.0f, canvasWidth / needed);
}

void FitToCanvasWidth::LateUpdate() {
    auto* canvas = GetComponentInParent<engine::Canvas>();
    if (!canvas) return;
    const float s = ScaleFor(designWidth, margin, canvas->canvasSize().x);
    if (transform()->localScale().x != s) transform()->SetLocalScale({s, s, 1});
}

}  // namespace game
