/*
 * Gives a label the current language's font and shared material; Awake finds the label before
 * calling the base, because that call already runs Refresh.
 */
#include "game/settings/font_localizer.h"

#include "engine/core/game_object.h"
#include "game/settings/localizer.h"

namespace game {

void FontLocalizer::Awake() {
    if (!textField) textField = gameObject()->GetComponent<engine::TextLabel>();
    LanguageChangedHandler::Awake();
}

void FontLocalizer::Refresh() {
    engine::TextLabel* label = textField.Get();
    if (!label) return;
    label->font = Localizer::CurrentLangFont();
    label->fontSharedMaterial = Localizer::CurrentLangFontMaterial(type);
}

}  // namespace game
