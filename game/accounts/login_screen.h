// LoginScreen: the kiosk's log-in page: e-mail and password (masked), the log-in button,
// and the platform-login group, hidden since platform accounts are not offered. A refused
// login shows "unrecognized email/password" in red for a few seconds, then fades it out.
// Main thread only. Depends on the server client, the field cleaner, the Localizer and the
// engine's UI; it hands the record on and must not touch the session store itself.
#pragma once

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "game/accounts/account_page.h"
#include "protocol/records.h"

namespace game {

class LoginScreen : public engine::Clonable<LoginScreen, AccountPage> {
public:
    static constexpr float SHOW_ERROR_SECONDS = 3.75f;
    static constexpr float FADE_ERROR_SECONDS = 0.75f;

    engine::Ref<engine::RectTransform> loginGroup;
    engine::Ref<engine::Button> loginButton;
    engine::Ref<engine::GameObject> steamLoginGroup;
    engine::Ref<engine::Button> steamLoginButton;
    engine::Ref<engine::InputField> emailField;
    engine::Ref<engine::InputField> passwordField;
    engine::ResetOnCopy<engine::Event<const protocol::UserRecord&>> OnLoggedIn;

    void TryLogIn();
    void TryLogInWithSteam();
    // Red at once, then after SHOW_ERROR_SECONDS a fade over FADE_ERROR_SECONDS; a new
    // error starts over at full red. The text itself stays.
    void ShowErrorText();

    void Awake() override;
    void OnDisable() override;
    void RemapRefs(const engine::RefRemap& remap) override;

protected:
    void ShowError(const std::string& text) override;

private:
    engine::Routine ShowErrorSequence();
    struct Runtime {
        bool wired = false;
        engine::RoutineHandle showErrorRoutine;
        engine::RoutineHandle showErrorSubroutine;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
