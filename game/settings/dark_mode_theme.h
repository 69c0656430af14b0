// DarkModeTheme: fits an interface hierarchy built in the light visual language with the
// swappers that make it follow dark mode. Paper and ink trade places: paper panels turn
// ink and ink buttons turn paper, and the texts drawn straight on them (or on the world,
// which turns dark as well) swap with them; texts on white fields, accents and paint
// colours stay as they are. Call it once the hierarchy is built, hidden or not.
// Depends on the swapper components and the engine's interface types only.
#pragma once

#include "engine/core/transform.h"
#include "engine/math/color.h"

namespace engine {
class Image;
class TextLabel;
}  // namespace engine

namespace game {

struct DarkModeTheme {
    // Adds a swapper to every paper or ink image and every text on one under `root`
    // (inactive ones included) and applies the current setting to them at once.
    static void Follow(engine::Transform* root);
    // One image or text that turns `darkColor` in dark mode and keeps its colour now in
    // light mode, for what Follow leaves alone (white plates that go dark with the room).
    static void Swap(engine::Image* image, engine::Color darkColor);
    static void Swap(engine::TextLabel* text, engine::Color darkColor);
};

}  // namespace game
