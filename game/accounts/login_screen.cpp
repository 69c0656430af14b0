// The e-mail field is cleaned as typed; the password is taken exactly as typed.
#include "game/accounts/login_screen.h"

#include "game/accounts/field_cleaner.h"
#include "game/frame/anim_routines.h"
#include "game/net/art_networking.h"
#include "game/settings/localizer.h"

namespace game {

using namespace engine;

namespace {

// Turns the two fields into a login request and shows how it ended. Awake wires the log-in button
// and Enter in the password field to TryLogIn, which sends one request at a time and passes a
// returned record to the OnLoggedIn listeners. Failures reach ShowError, which sets the text and
// starts a coroutine that holds it in red and then fades it. Two routine handles are kept so that
// a later error can stop both phases and start over.
constexpr Color ERROR_COLOR{1, 0, 0, 1};

}  // namespace

// The wired flag makes a repeated call return at once; without it the listeners would be added
// again and one click would call TryLogIn twice.
void LoginScreen::Awake() {
    if (runtime.wired) return;
    runtime.wired = true;
    Ref<LoginScreen> self(this);
    if (Button* b = loginButton.Get()) b->onClick.Add(self, [self] { if (self) self->TryLogIn(); });
    if (Button* b = steamLoginButton.Get()) b->onClick.Add(self, [self] { if (self) self->TryLogInWithSteam(); });
    // An on-screen keyboard walks the form: "next" from the email, "go" from the password.
    if (InputField* f = emailField.Get()) {
        FieldCleaner::Attach(*f);
        f->returnKey = engine::TextInputKind::Return::Next;
    }
    if (InputField* f = passwordField.Get()) {
        f->contentType = InputField::ContentType::Password;
        f->returnKey = engine::TextInputKind::Return::Go;
        // Enter in the password field logs in, as the button does.
        f->onSubmit.Add(self, [self](const std::string&) { if (self) self->TryLogIn(); });
    }
    if (GameObject* group = steamLoginGroup.Get()) group->SetActive(false);
    if (RectTransform* group = loginGroup.Get()) group->SetAnchoredPosition({0, -20});
}

void LoginScreen::OnDisable() {
    AccountPage::OnDisable();
    if (TextLabel* label = errorText.Get()) label->SetText("");
}

void LoginScreen::TryLogIn() {
    ArtNetworking* net = ArtNetworking::Instance();
    if (!net || RequestInFlight()) return;
    const std::string email = emailField ? emailField->text() : std::string();
    const std::string password = passwordField ? passwordField->text() : std::string();
    // The number identifies this request and goes back to EndRequest with the answer. The page is
    // held by a Ref and looked up again then, since it may be gone by the time the server replies.
    const int number = BeginRequest(loginButton.Get());
    Ref<LoginScreen> self(this);
    net->Login(email, password, Completion<protocol::UserRecord>([self, number](const Result<protocol::UserRecord>& r) {
        LoginScreen* page = self.Get();
        if (!page) return;
        page->EndRequest(number);
        if (r.ok()) {
            if (TextLabel* label = page->errorText.Get()) label->SetText("");
            page->OnLoggedIn.Invoke(r.value());
            return;
        }
        const Error& error = r.error();
        // Only a refusal with status 400 reads as a wrong e-mail or password. Other errors take
        // their wording from FailureText, and an empty text from it leaves the label as it is.
        if (error.kind == ErrorKind::Refused && error.status == 400) {
            page->ShowError(Localizer::GetText("unrecognized_login"));
            return;
        }
        if (std::string text = FailureText(error); !text.empty()) page->ShowError(text);
    }));
}

void LoginScreen::TryLogInWithSteam() {
    // Platform accounts are not offered: the call sends nothing and never answers.
    if (ArtNetworking* net = ArtNetworking::Instance()) net->SteamLogin(nullptr);
}

void LoginScreen::ShowError(const std::string& text) {
    AccountPage::ShowError(text);
    ShowErrorText();
}

// Both handles have to be stopped. The outer routine ends as soon as it has started the fade, so
// stopping it alone would let an earlier fade go on lowering the alpha of the new message.
void LoginScreen::ShowErrorText() {
    runtime.showErrorRoutine.Stop();
    runtime.showErrorSubroutine.Stop();
    // On an inactive page no routine is started; the colour is still reset, so a message left half
    // faded becomes opaque again.
    if (!isActiveAndEnabled()) {
        if (TextLabel* label = errorText.Get()) label->color = ERROR_COLOR;
        return;
    }
    runtime.showErrorRoutine = StartRoutine(ShowErrorSequence());
}

Routine LoginScreen::ShowErrorSequence() {
    Ref<TextLabel> label = errorText;
    if (TextLabel* l = label.Get()) l->color = ERROR_COLOR;
    co_await WaitSeconds{SHOW_ERROR_SECONDS};
    // Alpha is one minus the progress: at 0.25 the text is still 0.75 opaque. With the wait of
    // 3.75 seconds before it, the message is gone about 4.5 seconds after it appeared.
    runtime.showErrorSubroutine = AnimRoutines::CreateUIAnimRoutine(*this, FADE_ERROR_SECONDS, [label](float progress) {
        if (TextLabel* l = label.Get()) l->color = Color{1, 0, 0, 1 - progress};
    });
}

void LoginScreen::RemapRefs(const RefRemap& remap) {
    AccountPage::RemapRefs(remap);
    remap(loginGroup);
    remap(loginButton);
    remap(steamLoginGroup);
    remap(steamLoginButton);
    remap(emailField);
    remap(passwordField);
}

}  // namespace game
