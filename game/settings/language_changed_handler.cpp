#include "game/settings/language_changed_handler.h"

#include "game/settings/localizer.h"

namespace game {

LanguageChangedHandler::~LanguageChangedHandler() { Unsubscribe(); }

void LanguageChangedHandler::Awake() {
    Refresh();
    if (runtime.subscription == 0) runtime.subscription = Localizer::LanguageChangedEvent.Add([this] { Refresh(); });
}

void LanguageChangedHandler::OnDestroy() { Unsubscribe(); }

void LanguageChangedHandler::Unsubscribe() {
    if (runtime.subscription != 0) {
        Localizer::LanguageChangedEvent.Remove(runtime.subscription);
        runtime.subscription = 0;
    }
}

}  // namespace game
