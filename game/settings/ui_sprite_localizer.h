// UISpriteLocalizer: an interface picture with English lettering, shown blank with the
// translated text laid over it in every other language. A sprite-swap button on it gets
// the localised highlight picture for its highlighted, pressed and selected states.
// Depends on the sprite table and the engine's images, buttons and labels.
#pragma once

#include <memory>

#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "game/settings/language_changed_handler.h"

namespace game {

class UISpriteLocalizer : public engine::Clonable<UISpriteLocalizer, LanguageChangedHandler> {
public:
    UISpriteLocalizer() = default;
    UISpriteLocalizer(engine::Image* image, engine::Button* button, engine::TextLabel* text)
        : mainImage(image), mainButton(button), mainText(text) {}

    engine::Ref<engine::Image> mainImage;
    engine::Ref<engine::Button> mainButton;  // may be empty
    engine::Ref<engine::TextLabel> mainText;
    // Set when created.
    std::shared_ptr<engine::Sprite> startSprite;
    std::shared_ptr<engine::Sprite> startHighlightSprite;

    bool HasSpriteButton() const;
    void Awake() override;
    void Refresh() override;
    void SetSprite(const std::shared_ptr<engine::Sprite>& mainSprite);
    void RemapRefs(const engine::RefRemap& remap) override {
        LanguageChangedHandler::RemapRefs(remap);
        remap(mainImage);
        remap(mainButton);
        remap(mainText);
    }
};

// Shows or hides a label: its whole object when it has one of its own.
void ShowLabel(engine::TextLabel* label, bool shown);

// The picture to show for `startSprite` in the current language; lays the translated text
// over it on `label` (in the current language's font) or hides the label when the picture
// is shown as it is. Shared by the interface and world lettered pictures.
std::shared_ptr<engine::Sprite> LocalizeLetteredSprite(const std::shared_ptr<engine::Sprite>& startSprite,
                                                       engine::TextLabel* label);

}  // namespace game
