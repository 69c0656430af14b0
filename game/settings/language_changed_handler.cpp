#include "game/settings/language_changed_handler.h"

#include "game/settings/localizer.h"

namespace game {

LanguageChangedHandler::~LanguageChangedHandler() { Unsubscribe(); }

void LanguageChangedHandler::Awake() {
    Refresh();
    if (subscription == 0) subscription = Localizer::LanguageChangedEvent.Add([this] { Refresh(); });
}

void LanguageChangedHandler::OnDestroy() { Unsubscribe(); }

void LanguageChangedHandler::Unsubscribe() {
    if (subscription != 0) {
        Localizer::LanguageChangedEvent.Remove(subscription);
        subscription = 0;
    }
}

}  // namespace game
