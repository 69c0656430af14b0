// LanguageChangedHandler: the base of every element that shows localised content. When
// created it refreshes once and listens for language changes, refreshing on each; its
// subscription is bound to it, so a destroyed element is never refreshed.
// Depends on the Localizer.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reset_on_copy.h"

namespace game {

class LanguageChangedHandler : public engine::Component {
public:
    virtual void Refresh() = 0;

    void Awake() override;

private:
    struct Runtime {
        engine::Event<>::Id subscription = 0;  // a clone listens on its own
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
