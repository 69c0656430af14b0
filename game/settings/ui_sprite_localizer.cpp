/*
 * Swaps a picture, its button states and its overlaid label to suit the current language. Awake
 * records the original pictures, and Refresh passes them through LocalizeLetteredSprite and
 * SetSprite. Each refresh starts from those originals because the table is searched by English
 * picture name, which a blank already on screen would not match.
 */
#include "game/settings/ui_sprite_localizer.h"

#include "engine/core/game_object.h"
#include "game/settings/localizer.h"
#include "game/settings/sprite_localizer.h"

namespace game {

void ShowLabel(engine::TextLabel* label, bool shown) {
    if (!label) return;
    label->SetEnabled(shown);
}

std::shared_ptr<engine::Sprite> LocalizeLetteredSprite(const std::shared_ptr<engine::Sprite>& startSprite,
                                                       engine::TextLabel* label) {
    std::shared_ptr<engine::Sprite> sprite;
    std::string text;
    bool asIs = SpriteLocalizer::GetLocalizedSpriteInfo(startSprite, sprite, text);
    if (label) {
        // For a picture shown as it is, the label keeps its old text and font and is only hidden.
        if (!asIs) {
            label->SetText(text);
            label->font = Localizer::CurrentLangFont();
        }
        ShowLabel(label, !asIs);
    }
    return sprite;
}

bool UISpriteLocalizer::HasSpriteButton() const {
    engine::Button* b = mainButton.Get();
    return b && b->transition == engine::Transition::SpriteSwap;
}

void UISpriteLocalizer::Awake() {
    if (engine::Image* img = mainImage.Get()) startSprite = img->sprite;
    if (HasSpriteButton()) startHighlightSprite = mainButton->spriteState.highlightedSprite;
    ShowLabel(mainText.Get(), false);
    LanguageChangedHandler::Awake();
}

void UISpriteLocalizer::Refresh() { SetSprite(LocalizeLetteredSprite(startSprite, mainText.Get())); }

void UISpriteLocalizer::SetSprite(const std::shared_ptr<engine::Sprite>& mainSprite) {
    if (engine::Image* img = mainImage.Get()) img->sprite = mainSprite;
    if (HasSpriteButton()) {
        std::shared_ptr<engine::Sprite> highlight;
        // The highlight's text is dropped because the label already carries the main picture's
        // text.
        std::string unused;
        SpriteLocalizer::GetLocalizedSpriteInfo(startHighlightSprite, highlight, unused);
        engine::SpriteState& s = mainButton->spriteState;
        s.highlightedSprite = s.pressedSprite = s.selectedSprite = highlight;
        // The disabled state uses the main picture, not the highlight.
        s.disabledSprite = mainSprite;
    }
}

}  // namespace game
