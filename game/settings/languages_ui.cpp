// The language page's stepping and label. See languages_ui.h.
#include "game/settings/languages_ui.h"

#include "engine/core/game_object.h"
#include "game/settings/localizer.h"

namespace game {

// Any overshoot lands on the first or last language, whatever its size. With SL_LENGTH 7, one step
// on from 6 gives 7 and so 1, and one step back from 1 gives 0 and so 6.
SupportedLanguage LanguagesUI::Step(SupportedLanguage current, int change) {
    int n = static_cast<int>(current) + change;
    // `none` (0) is not a choice: stepping onto it from either side goes round instead.
    if (n <= 0) n = SL_LENGTH - 1;
    else if (n >= SL_LENGTH) n = 1;
    return static_cast<SupportedLanguage>(n);
}

void LanguagesUI::ChangeLanguage(int change) {
    Localizer::LoadLanguage(Step(Localizer::CurrentLanguage(), change));
    // This page is not a LanguageChangedHandler, so its own label has to be refreshed by hand
    // after the switch.
    RefreshText();
}

void LanguagesUI::RefreshText() {
    if (engine::TextLabel* label = languageText.Get())
        label->SetText(SupportedLanguageExtensions::DisplayName(Localizer::CurrentLanguage()));
}

void LanguagesUI::Bind() {
    // Keeps each button at one handler; a second would step two languages per click.
    if (runtime.bound) return;
    runtime.bound = true;
    engine::Ref<engine::Component> self(this);
    if (engine::Button* b = prevLanguageButton.Get()) b->onClick.Add(self, [this] { ChangeLanguage(-1); });
    if (engine::Button* b = nextLanguageButton.Get()) b->onClick.Add(self, [this] { ChangeLanguage(+1); });
    if (engine::Button* b = closeButton.Get()) b->onClick.Add(self, [this] { gameObject()->SetActive(false); });
}

void LanguagesUI::Awake() {}
void LanguagesUI::Start() {
    Bind();
    RefreshText();
}

}  // namespace game
