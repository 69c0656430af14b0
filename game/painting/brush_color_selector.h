// BrushColorSelector: the painting palette. It holds every swatch in palette order and the
// swatches of each of the nine colour families, wires the swatches to the action that sets
// the brush colour, steps through shades with the number keys, and answers which palette
// colour lies nearest to a sampled one (the eye dropper).
// Main thread only. Depends on the swatches and the keyboard selector; knows nothing of
// the drawing engine.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/math/color.h"
#include "game/painting/brush_color_square.h"
#include "game/painting/keyboard_color_selector.h"

namespace game {

class BrushColorSelector : public engine::Clonable<BrushColorSelector> {
public:
    using Squares = std::vector<engine::Ref<BrushColorSquare>>;

    // One family of shades of the default palette.
    struct Family {
        const char* name;
        std::vector<engine::Color> shades;
    };
    // The nine families, in the order of the colour keys (black, white, grey, red,
    // yellow, green, blue, purple, pink); the first shade of black starts every session.
    static const std::vector<Family>& DefaultPalette();

    Squares colorSquares;
    Squares blackSquares, whiteSquares, greySquares, redSquares, yellowSquares, greenSquares, blueSquares,
        purpleSquares, pinkSquares;

    // Every swatch calls `onClick` with its colour; the keyboard cycling calls it too.
    void Setup(std::function<void(engine::Color)> onClick);
    // A new keyboard selector over the nine families (the paint gun makes its own).
    KeyboardColorSelector GenerateKeyboardSelector(std::function<void(engine::Color)> onClick) const;
    static std::vector<engine::Color> GetColorsForSquares(const Squares& squares);
    // The keyboard cycling's per-frame step.
    void UpdateKCS();
    // The palette colour with the smallest summed byte difference of red, green and blue
    // (alpha ignored; the first of equals wins); the sample itself for an empty palette.
    engine::Color GetNearestColor(engine::Color sampleColor);
    void EnsureAllColors();

    KeyboardColorSelector* keyboardSelector() { return KCS ? &*KCS : nullptr; }

    void RemapRefs(const engine::RefRemap& remap) override;

    // Builds swatches for `palette` under `parent`: one column per family, shades top to
    // bottom, `cell` units apart, each swatch `swatch` units square; wires them into a new
    // selector on `parent`'s object.
    static BrushColorSelector* Build(engine::Transform* parent, const std::vector<Family>& palette, float cell,
                                     float swatch);

private:
    engine::ResetOnCopy<std::optional<KeyboardColorSelector>> KCS;
    engine::ResetOnCopy<std::vector<engine::Color32>> allColors;
};

}  // namespace game
