// Nothing here waits for an answer: none ever comes, so the button stays usable.
#include "game/accounts/steam_sign_up_screen.h"

#include "game/accounts/field_cleaner.h"
#include "game/net/art_networking.h"

namespace game {

using namespace engine;

// Connects the button to TrySteamSignUp, once per screen, and attaches the cleaner to the user
// name. The click clears the error line and passes the name on with a null completion, so no
// result comes back to this page.
void SteamSignUpScreen::Awake() {
    if (runtime.wired) return;
    runtime.wired = true;
    Ref<SteamSignUpScreen> self(this);
    if (Button* b = signUpButton.Get()) b->onClick.Add(self, [self] { if (self) self->TrySteamSignUp(); });
    if (InputField* f = usernameField.Get()) FieldCleaner::Attach(*f);
}

void SteamSignUpScreen::TrySteamSignUp() {
    ShowError("");
    // A missing field sends an empty name; with no networking instance the click only clears the
    // error.
    if (ArtNetworking* net = ArtNetworking::Instance()) net->SteamSignUp(usernameField ? usernameField->text() : "", nullptr);
}

void SteamSignUpScreen::RemapRefs(const RefRemap& remap) {
    AccountPage::RemapRefs(remap);
    remap(signUpButton);
    remap(usernameField);
}

}  // namespace game
