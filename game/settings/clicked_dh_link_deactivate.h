// ClickedDhLinkDeactivate: hides its object when created once the partner-game link portal
// has been used (the ClickedDhLink setting). Depends on the settings store.
#pragma once

#include "engine/core/component.h"

namespace game {

class ClickedDhLinkDeactivate : public engine::Clonable<ClickedDhLinkDeactivate> {
public:
    void Awake() override;
};

}  // namespace game
