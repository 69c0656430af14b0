// LoggedInScreen: the kiosk's account page: who is logged in (the name as plain text,
// never read as markup) and the button to the player's own page on the web site.
// Main thread only. Depends on the session store, the rating panel's link helpers and the
// engine's UI; it sends nothing to the server.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/ui/button.h"
#include "engine/ui/text_label.h"

namespace game {

class LoggedInScreen : public engine::Clonable<LoggedInScreen> {
public:
    engine::Ref<engine::TextLabel> usernameText;
    engine::Ref<engine::Button> myPaintingsButton;

    void Awake() override;
    void OnEnable() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    struct Runtime {
        bool wired = false;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
