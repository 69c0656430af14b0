/*
 * Walks a built hierarchy and attaches colour swappers by looking at the colours already there.
 * Swapped decides which colours trade places; a text must also sit on a backdrop that swaps, or it
 * would lose its contrast. The present colour is recorded as the light one, so this has to run
 * while the hierarchy still wears its light colours. Swap skips these tests and takes the dark
 * colour from the caller.
 */
#include "game/settings/dark_mode_theme.h"

#include <optional>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_style.h"
#include "game/settings/dark_mode_image_color_swapper.h"
#include "game/settings/dark_mode_text_color_swapper.h"

namespace game {

namespace {

using engine::Color;
using engine::UIStyle;

// Exact comparison without alpha: a half-transparent paper colour still counts as paper, but a
// slightly different tint does not.
bool SameRgb(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The dark counterpart of a paper or ink colour, keeping its alpha; none for any other.
std::optional<Color> Swapped(Color c) {
    if (SameRgb(c, UIStyle::PAPER)) return Color(UIStyle::INK.r, UIStyle::INK.g, UIStyle::INK.b, c.a);
    if (SameRgb(c, UIStyle::INK)) return Color(UIStyle::PAPER.r, UIStyle::PAPER.g, UIStyle::PAPER.b, c.a);
    return std::nullopt;
}

// Whether what a text is drawn on swaps: the nearest image above it is paper or ink, or
// there is none and the text sits on the world.
bool BackdropSwaps(engine::Transform* t) {
    // Fully transparent images are passed over, as they draw nothing behind the text. The first
    // visible one settles the answer, even if a paper panel lies further up.
    for (engine::Transform* p = t; p; p = p->parent()) {
        engine::Image* img = p->gameObject()->GetComponent<engine::Image>();
        if (img && img->color.a > 0) return Swapped(img->color).has_value();
    }
    return true;
}

void FitText(engine::TextLabel* text) {
    // An existing swapper wins, so following the same root twice adds nothing and colours set
    // earlier through Swap are kept.
    if (text->gameObject()->GetComponent<DarkModeTextColorSwapper>()) return;
    if (!BackdropSwaps(text->transform()->parent())) return;
    Color dark;
    // A text in the SURFACE colour also turns ink, although Swapped has no entry for it: on an ink
    // button that turns paper it would otherwise be hard to read. Texts in other colours are left
    // alone.
    if (std::optional<Color> s = Swapped(text->color)) dark = *s;
    else if (SameRgb(text->color, UIStyle::SURFACE)) dark = Color(UIStyle::INK.r, UIStyle::INK.g, UIStyle::INK.b, text->color.a);
    else return;
    auto* swapper = text->gameObject()->AddComponent<DarkModeTextColorSwapper>();
    swapper->mainText = engine::Ref<engine::TextLabel>(text);
    swapper->lightModeColor = text->color;
    swapper->darkModeColor = dark;
    // Comes after the fields are set, because the handler does nothing while mainText is empty.
    // Calling it here also covers labels that are hidden.
    swapper->Follow();
}

void FitImage(engine::Image* image) {
    if (image->gameObject()->GetComponent<DarkModeImageColorSwapper>()) return;
    std::optional<Color> dark = Swapped(image->color);
    if (!dark) return;
    auto* swapper = image->gameObject()->AddComponent<DarkModeImageColorSwapper>();
    swapper->mainImage = engine::Ref<engine::Image>(image);
    swapper->lightModeColor = image->color;
    swapper->darkModeColor = *dark;
    swapper->Follow();
}

}  // namespace

// Records the image's colour at this moment as the light one, so call it before anything has
// darkened the image.
void DarkModeTheme::Swap(engine::Image* image, Color darkColor) {
    auto* swapper = image->gameObject()->AddComponent<DarkModeImageColorSwapper>();
    swapper->mainImage = engine::Ref<engine::Image>(image);
    swapper->lightModeColor = image->color;
    swapper->darkModeColor = darkColor;
    swapper->Follow();
}

void DarkModeTheme::Swap(engine::TextLabel* text, Color darkColor) {
    auto* swapper = text->gameObject()->AddComponent<DarkModeTextColorSwapper>();
    swapper->mainText = engine::Ref<engine::TextLabel>(text);
    swapper->lightModeColor = text->color;
    swapper->darkModeColor = darkColor;
    swapper->Follow();
}

void DarkModeTheme::Follow(engine::Transform* root) {
    if (!root) return;
    engine::GameObject* go = root->gameObject();
    // Texts first: they read their backdrop's light colour before any image swaps.
    for (engine::TextLabel* t : go->GetComponentsInChildren<engine::TextLabel>(true)) FitText(t);
    for (engine::Image* i : go->GetComponentsInChildren<engine::Image>(true)) FitImage(i);
}

}  // namespace game
