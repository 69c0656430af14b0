// ScreenOverlay: a full-screen colour drawn above everything, as the loading screen and
// the fade-in use it. The component holds the colour; being enabled means being shown.
// On its own it draws nothing (headless runs and tests need nothing more); the
// interface's image backs it by deriving from it or by listening to colorChanged and to
// its enabled state. Depends on the engine's object model and colours.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/math/color.h"

namespace game {

class ScreenOverlay : public engine::Clonable<ScreenOverlay> {
public:
    ScreenOverlay() = default;
    explicit ScreenOverlay(engine::Color c) : colorValue(c) {}

    engine::Color color() const { return colorValue; }
    virtual void SetColor(engine::Color c) {
        colorValue = c;
        if (colorChanged) colorChanged(c);
    }

    // Called after every colour change (the drawing side listens here; a clone's drawing
    // side is wired anew).
    engine::ResetOnCopy<std::function<void(engine::Color)>> colorChanged;

private:
    engine::Color colorValue = engine::Color::White();
};

}  // namespace game
