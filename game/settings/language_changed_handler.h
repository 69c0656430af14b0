// LanguageChangedHandler: the base of every element that shows localised content. When
// created it refreshes once and listens for language changes, refreshing on each; its
// subscription is bound to it, so a destroyed element is never refreshed.
// Depends on the Localizer.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace game {

class LanguageChangedHandler : public engine::Component {
public:
    LanguageChangedHandler() = default;
    LanguageChangedHandler(const LanguageChangedHandler& other) : engine::Component(other) {}

    virtual void Refresh() = 0;

    void Awake() override;

private:
    engine::Event<>::Id subscription = 0;
};

}  // namespace game
