// SignUpScreen: the kiosk's sign-up page: user name, e-mail, password and its
// confirmation (both masked). Passwords that differ never reach the server; everything
// else about the account is the server's to judge, and its message is shown as it stands.
// Main thread only. Depends on the server client, the field cleaner, the Localizer and the
// engine's UI; it hands the record on and must not touch the session store itself.
#pragma once

#include "engine/core/event.h"
#include "engine/ui/input_field.h"
#include "game/accounts/account_page.h"
#include "protocol/records.h"

namespace game {

class SignUpScreen : public engine::Clonable<SignUpScreen, AccountPage> {
public:
    engine::Ref<engine::Button> signUpButton;
    engine::Ref<engine::InputField> usernameField;
    engine::Ref<engine::InputField> emailField;
    engine::Ref<engine::InputField> passwordField;
    engine::Ref<engine::InputField> passwordConfirmField;
    engine::ResetOnCopy<engine::Event<const protocol::UserRecord&>> OnLoggedIn;

    void TrySignUp();

    void Awake() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    struct Runtime {
        bool wired = false;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
