#include "game/settings/language_changed_handler.h"

#include "game/settings/localizer.h"

namespace game {

void LanguageChangedHandler::Awake() {
    Refresh();
    // Bound to this element, so it stops hearing changes when it is destroyed.
    if (runtime.subscription == 0)
        runtime.subscription = Localizer::LanguageChangedEvent.Add(engine::Ref<engine::Component>(this), [this] { Refresh(); });
}

}  // namespace game
