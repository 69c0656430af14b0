// BrushColorSquare: one swatch of the painting palette. It shows its colour and, when
// clicked, hands that colour to the action it was set up with.
// Depends on the engine's buttons and images only.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/math/color.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace game {

class BrushColorSquare : public engine::Clonable<BrushColorSquare> {
public:
    engine::Color color = engine::Color::White();
    engine::Ref<engine::Image> mainImage;
    engine::Ref<engine::RectTransform> rectT;
    engine::Ref<engine::Button> button;
    engine::ResetOnCopy<std::function<void(engine::Color)>> onClick;

    // Remembers the action and wires the button to Click.
    void Setup(std::function<void(engine::Color)> action);
    void Click();
    // Tints the swatch's image with its colour.
    void Awake() override;
    void Start() override { Awake(); }
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainImage);
        remap(rectT);
        remap(button);
    }

private:
    struct Runtime {
        engine::Event<>::Id clickSubscription = 0;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
