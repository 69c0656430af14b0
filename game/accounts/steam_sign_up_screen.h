// SteamSignUpScreen: the page for making an account from a platform account. Platform
// accounts are not offered, so it exists as a screen only: its request sends nothing and
// never answers. Main thread only. Depends on the server client, the field cleaner and the
// engine's UI; nothing of any platform's own libraries.
#pragma once

#include "engine/core/event.h"
#include "engine/ui/input_field.h"
#include "game/accounts/account_page.h"
#include "protocol/records.h"

namespace game {

class SteamSignUpScreen : public engine::Clonable<SteamSignUpScreen, AccountPage> {
public:
    engine::Ref<engine::Button> signUpButton;
    engine::Ref<engine::InputField> usernameField;
    engine::ResetOnCopy<engine::Event<const protocol::UserRecord&>> OnLoggedIn;

    void TrySteamSignUp();

    void Awake() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    struct Runtime {
        bool wired = false;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
