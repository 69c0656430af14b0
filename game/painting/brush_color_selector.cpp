/*
 * Lays out a grid of colour swatches and offers their colours through three routes: clicks,
 * keyboard stepping and a nearest-colour search. Build creates the swatches and files each one
 * both in the full list and in its family's list; Setup must follow before clicks or keys have an
 * effect. The keyboard selector takes its colours from the family lists, while the search works on
 * a byte copy of the full list made at its first use. Both hold copies, so a swatch recoloured
 * later does not change them.
 */
#include "game/painting/brush_color_selector.h"

#include <climits>
#include <cstdlib>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"

namespace game {
namespace {

// Splits 0xRRGGBB into channels from 0 to 1 with full alpha: 0xFF8A7A gives 255, 138 and 122, so
// about 1.0, 0.541 and 0.478.
constexpr engine::Color Hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, 1};
}

}  // namespace

const std::vector<BrushColorSelector::Family>& BrushColorSelector::DefaultPalette() {
    // Three shades a family: the pure colour first (what one key press gives), then a
    // darker and a lighter one. Black's darker shades double as browns, white's as skin
    // and paper tones, yellow's as orange.
    static const std::vector<Family> palette = {
        {"black", {Hex(0x000000), Hex(0x3B2A20), Hex(0x6B4A33)}},
        {"white", {Hex(0xFFFFFF), Hex(0xF4E6CC), Hex(0xE0B994)}},
        {"grey", {Hex(0x7F7F7F), Hex(0x404040), Hex(0xC0C0C0)}},
        {"red", {Hex(0xE02424), Hex(0x8E1414), Hex(0xFF8A7A)}},
        {"yellow", {Hex(0xFFD400), Hex(0xF28A00), Hex(0xFFF08A)}},
        {"green", {Hex(0x2DB04B), Hex(0x135E27), Hex(0xA8E27C)}},
        {"blue", {Hex(0x2E6BE0), Hex(0x142C70), Hex(0x8CCEFF)}},
        {"purple", {Hex(0x8A3FD1), Hex(0x4A1C78), Hex(0xC9A8F2)}},
        {"pink", {Hex(0xFF6EB4), Hex(0xC21A5E), Hex(0xFFC4E0)}},
    };
    return palette;
}

// Each swatch gets its own copy of the action. The move into the keyboard selector has to come
// last, as it may leave onClick empty. Calling Setup again replaces the keyboard selector, along
// with any state it held.
void BrushColorSelector::Setup(std::function<void(engine::Color)> onClick) {
    for (auto& square : colorSquares)
        if (BrushColorSquare* s = square.Get()) s->Setup(onClick);
    KCS.emplace(GenerateKeyboardSelector(std::move(onClick)));
}

// The nine lists share one type, so a swapped pair would still compile and put the wrong colours
// on a key; keep them in the order of the colour keys.
KeyboardColorSelector BrushColorSelector::GenerateKeyboardSelector(std::function<void(engine::Color)> onClick) const {
    return KeyboardColorSelector(GetColorsForSquares(blackSquares), GetColorsForSquares(whiteSquares),
                                 GetColorsForSquares(greySquares), GetColorsForSquares(redSquares),
                                 GetColorsForSquares(yellowSquares), GetColorsForSquares(greenSquares),
                                 GetColorsForSquares(blueSquares), GetColorsForSquares(purpleSquares),
                                 GetColorsForSquares(pinkSquares), std::move(onClick));
}

// Squares that no longer exist are skipped, so the result can be shorter than the list and its
// indices need not match.
std::vector<engine::Color> BrushColorSelector::GetColorsForSquares(const Squares& squares) {
    std::vector<engine::Color> colors;
    colors.reserve(squares.size());
    for (const auto& square : squares)
        if (const BrushColorSquare* s = square.Get()) colors.push_back(s->color);
    return colors;
}

// Does nothing until Setup has made the keyboard selector.
void BrushColorSelector::UpdateKCS() {
    if (KCS) KCS->Update();
}

// Filled once and then kept; an empty result is tried again at the next call.
void BrushColorSelector::EnsureAllColors() {
    if (!allColors.empty()) return;
    for (const auto& square : colorSquares)
        if (const BrushColorSquare* s = square.Get()) allColors.push_back(engine::Color32::FromColor(s->color));
}

engine::Color BrushColorSelector::GetNearestColor(engine::Color sampleColor) {
    EnsureAllColors();
    if (allColors.empty()) return sampleColor;
    const engine::Color32 sample = engine::Color32::FromColor(sampleColor);
    int best = INT_MAX;
    engine::Color32 nearest = allColors.front();
    for (const engine::Color32& c : allColors) {
        // For a sample of (200, 40, 40), the red (224, 36, 36) scores 24 + 4 + 4 = 32 and the dark
        // red (142, 20, 20) scores 58 + 20 + 20 = 98, so the first is nearer.
        int d = std::abs(c.r - sample.r) + std::abs(c.g - sample.g) + std::abs(c.b - sample.b);
        if (d < best) {
            best = d;
            nearest = c;
        }
    }
    return nearest.ToColor();
}

// The full list and the family lists hold separate references to the same swatches, so both kinds
// need remapping, or a clone would still name the original's swatches. The keyboard selector and
// the byte copy are reset on copying, so a clone needs its own Setup.
void BrushColorSelector::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    for (Squares* list : {&colorSquares, &blackSquares, &whiteSquares, &greySquares, &redSquares, &yellowSquares,
                          &greenSquares, &blueSquares, &purpleSquares, &pinkSquares})
        for (auto& square : *list) remap(square);
}

BrushColorSelector* BrushColorSelector::Build(engine::Transform* parent, const std::vector<Family>& palette,
                                              float cell, float swatch) {
    auto* selector = parent->gameObject()->AddComponent<BrushColorSelector>();
    // Families are matched by position, not by name, so this order must agree with the order of
    // `palette`.
    Squares* families[] = {&selector->blackSquares,  &selector->whiteSquares, &selector->greySquares,
                           &selector->redSquares,    &selector->yellowSquares, &selector->greenSquares,
                           &selector->blueSquares,   &selector->purpleSquares, &selector->pinkSquares};
    const auto sprite = engine::UIStyle::RoundedRect(12);
    const float columns = static_cast<float>(palette.size());
    // With nine families and a cell of 10, the columns run from x = -40 to 40; three shades sit at
    // y = 10, 0 and -10.
    for (size_t f = 0; f < palette.size(); ++f) {
        const auto& shades = palette[f].shades;
        for (size_t s = 0; s < shades.size(); ++s) {
            // Centred on the parent: columns left to right, shades top to bottom.
            engine::Vector2 pos{(static_cast<float>(f) - (columns - 1) / 2) * cell,
                                ((static_cast<float>(shades.size()) - 1) / 2 - static_cast<float>(s)) * cell};
            // A faint outline, so the white and pale swatches stand out on paper.
            engine::RectTransform* outline = engine::UIFactory::CreateRect(
                parent, std::string(palette[f].name) + "Outline", {0.5f, 0.5f}, pos, {swatch + 6, swatch + 6});
            // The outline is 6 units larger than the swatch, which leaves a rim of 3 on each side;
            // it takes no raycasts, so only the swatch itself reacts to clicks.
            auto* outlineImage = outline->gameObject()->AddComponent<engine::Image>();
            outlineImage->sprite = sprite;
            outlineImage->type = engine::ImageType::Sliced;
            outlineImage->border = engine::Vector4(12, 12, 12, 12);
            outlineImage->color = {0, 0, 0, 0.18f};
            outlineImage->raycastTarget = false;
            engine::RectTransform* rt = engine::UIFactory::CreateRect(parent, std::string(palette[f].name) + "Square",
                                                                      {0.5f, 0.5f}, pos, {swatch, swatch});
            auto* image = rt->gameObject()->AddComponent<engine::Image>();
            image->sprite = sprite;
            image->type = engine::ImageType::Sliced;
            image->border = engine::Vector4(12, 12, 12, 12);
            auto* button = rt->gameObject()->AddComponent<engine::Button>();
            button->targetGraphic = engine::Ref<engine::Graphic>(image);
            auto* square = rt->gameObject()->AddComponent<BrushColorSquare>();
            // The colour must be set before Awake, which tints the image with it, and the image
            // and button must already be on the object, since Awake looks them up there.
            square->color = shades[s];
            square->Awake();
            engine::Ref<BrushColorSquare> ref(square);
            selector->colorSquares.push_back(ref);
            // Swatches of a tenth or later family join only the full list: they can be clicked and
            // found as nearest colour, but are not reached by the keyboard.
            if (f < std::size(families)) families[f]->push_back(ref);
        }
    }
    return selector;
}

}  // namespace game
