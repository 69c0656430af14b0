#include "game/settings/world_sprite_localizer.h"

#include "game/settings/localizer.h"
#include "game/settings/sprite_localizer.h"
#include "game/settings/ui_sprite_localizer.h"

namespace game {

void WorldSpriteLocalizer::Awake() {
    if (engine::SpriteRenderer* r = mainRenderer.Get()) startSprite = r->sprite;
    ShowLabel(mainText.Get(), false);
    LanguageChangedHandler::Awake();
}

void WorldSpriteLocalizer::Refresh() {
    std::shared_ptr<engine::Sprite> sprite;
    std::string text;
    bool asIs = SpriteLocalizer::GetLocalizedSpriteInfo(startSprite, sprite, text);
    if (engine::TextLabel* label = mainText.Get()) {
        if (!asIs) {
            label->SetText(text);
            label->font = Localizer::CurrentLangFont();
        }
        ShowLabel(label, !asIs);
    }
    if (engine::SpriteRenderer* r = mainRenderer.Get()) r->sprite = sprite;
}

}  // namespace game
