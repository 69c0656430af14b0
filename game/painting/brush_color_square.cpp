/*
 * Ties a button click to a replaceable action that receives the swatch's colour, with Awake
 * finding the components that Setup then relies on.
 */
#include "game/painting/brush_color_square.h"

#include <utility>

#include "engine/core/game_object.h"

namespace game {

void BrushColorSquare::Awake() {
    // References that are already set are kept, so running this again from Start is harmless.
    if (!mainImage) mainImage = gameObject()->GetComponent<engine::Image>();
    if (!rectT) rectT = gameObject()->GetComponent<engine::RectTransform>();
    if (!button) button = gameObject()->GetComponent<engine::Button>();
    if (engine::Image* image = mainImage.Get()) image->color = color;
}

void BrushColorSquare::Setup(std::function<void(engine::Color)> action) {
    static_cast<std::function<void(engine::Color)>&>(onClick) = std::move(action);
    engine::Button* b = button.Get();
    // A second Setup replaces the action but adds no second subscription, so one click still calls
    // it once.
    if (!b || runtime.clickSubscription != 0) return;
    runtime.clickSubscription = b->onClick.Add(engine::Ref<engine::Component>(this), [this] { Click(); });
}

void BrushColorSquare::Click() {
    if (onClick) onClick(color);
}

}  // namespace game
