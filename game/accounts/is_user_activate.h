// IsUserActivate: shows its object only while one of the listed users is logged in (a
// moderator's tools, a painter's own sign). It follows every login change. Depends on the
// session store and the engine's object model; nothing of the kiosk.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reset_on_copy.h"

namespace game {

class IsUserActivate : public engine::Clonable<IsUserActivate> {
public:
    std::vector<std::string> usernames;

    // Visible exactly when a user is logged in under one of `usernames` (case-sensitive).
    void UpdateActivateDeactivate();

    void Awake() override;
    void OnDestroy() override;

private:
    // The login listener; the object it shows and hides is this component's own, so it
    // keeps listening while hidden.
    struct Runtime {
        engine::Event<>::Id subscription = 0;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
