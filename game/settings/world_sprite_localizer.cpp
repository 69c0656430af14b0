/*
 * Awake remembers the renderer's original picture, and Refresh localizes that one each time, so
 * switching languages never starts from a blank picture already on display.
 */
#include "game/settings/world_sprite_localizer.h"

#include "game/settings/ui_sprite_localizer.h"

namespace game {

void WorldSpriteLocalizer::Awake() {
    if (engine::SpriteRenderer* r = mainRenderer.Get()) startSprite = r->sprite;
    ShowLabel(mainText.Get(), false);
    LanguageChangedHandler::Awake();
}

void WorldSpriteLocalizer::Refresh() {
    std::shared_ptr<engine::Sprite> sprite = LocalizeLetteredSprite(startSprite, mainText.Get());
    if (engine::SpriteRenderer* r = mainRenderer.Get()) r->sprite = sprite;
}

}  // namespace game
