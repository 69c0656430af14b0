/*
 * Awake settles the label and key before handing over to the base class; Refresh then writes the
 * current language's text, font and material to that label.
 */
#include "game/settings/text_field_localizer.h"

#include <algorithm>
#include <cctype>

#include "engine/core/game_object.h"
#include "game/settings/localizer.h"

namespace game {

void TextFieldLocalizer::Awake() {
    if (!textField) textField = gameObject()->GetComponent<engine::TextLabel>();
    bool blank = std::all_of(locKey.begin(), locKey.end(), [](unsigned char c) { return std::isspace(c); });
    // The key must be taken before Refresh replaces the label's text with a translation.
    if (blank && textField) locKey = textField->text();
    LanguageChangedHandler::Awake();
}

void TextFieldLocalizer::Refresh() {
    engine::TextLabel* label = textField.Get();
    if (!label) return;
    label->SetText(Localizer::GetText(locKey));
    label->font = Localizer::CurrentLangFont();
    label->fontSharedMaterial = Localizer::CurrentLangFontMaterial(type);
}

}  // namespace game
