// The three texts go to the server as typed (the cleaner has already had its say).
#include "game/accounts/sign_up_screen.h"

#include "game/accounts/field_cleaner.h"
#include "game/net/art_networking.h"
#include "game/settings/localizer.h"

namespace game {

using namespace engine;

namespace {

// Connects the form's button and last field to one submit path, checks that the two passwords
// agree, and turns the server's answer into either an OnLoggedIn event or an error text. Awake has
// to run before the form reacts to input; after that a click and a submit both go through
// TrySignUp. A request in flight blocks another, and the number from BeginRequest pairs the answer
// with its EndRequest. A missing field reads as empty text.
std::string TextOf(const Ref<InputField>& field) { return field ? field->text() : std::string(); }

}  // namespace

void SignUpScreen::Awake() {
    // A second pass would add the listeners again, and one click would then call TrySignUp twice.
    if (runtime.wired) return;
    runtime.wired = true;
    Ref<SignUpScreen> self(this);
    if (Button* b = signUpButton.Get()) b->onClick.Add(self, [self] { if (self) self->TrySignUp(); });
    // An on-screen keyboard walks the form with "next" and sends it with "go" from the last field.
    for (InputField* f : {usernameField.Get(), emailField.Get()}) {
        if (!f) continue;
        FieldCleaner::Attach(*f);
        f->returnKey = engine::TextInputKind::Return::Next;
    }
    if (InputField* f = passwordField.Get()) {
        f->contentType = InputField::ContentType::Password;
        f->returnKey = engine::TextInputKind::Return::Next;
    }
    if (InputField* f = passwordConfirmField.Get()) {
        f->contentType = InputField::ContentType::Password;
        f->returnKey = engine::TextInputKind::Return::Go;
        f->onSubmit.Add(self, [self](const std::string&) { if (self) self->TrySignUp(); });
    }
}

void SignUpScreen::TrySignUp() {
    if (RequestInFlight()) return;
    const std::string password = TextOf(passwordField);
    // Compared before BeginRequest, so a mismatch leaves no request to end. Two empty passwords
    // are equal and go on to the server.
    if (password != TextOf(passwordConfirmField)) {
        ShowError(Localizer::GetText("passwords_dont_match"));
        return;
    }
    ArtNetworking* net = ArtNetworking::Instance();
    if (!net) return;
    ShowError("");
    const int number = BeginRequest(signUpButton.Get());
    Ref<SignUpScreen> self(this);
    net->SignUp(TextOf(usernameField), TextOf(emailField), password,
                Completion<protocol::UserRecord>([self, number](const Result<protocol::UserRecord>& r) {
                    SignUpScreen* page = self.Get();
                    // The page can be gone when the answer arrives; then there is nothing left to
                    // update.
                    if (!page) return;
                    page->EndRequest(number);
                    if (r.ok()) {
                        page->OnLoggedIn.Invoke(r.value());
                        return;
                    }
                    const Error& error = r.error();
                    if (error.kind == ErrorKind::Refused && error.status == 400) {
                        page->ShowError(error.message);
                        return;
                    }
                    // Reached by failures other than a 400 refusal. An empty text shows nothing,
                    // so the line stays as cleared before the request.
                    if (std::string text = FailureText(error); !text.empty()) page->ShowError(text);
                }));
}

void SignUpScreen::RemapRefs(const RefRemap& remap) {
    AccountPage::RemapRefs(remap);
    remap(signUpButton);
    remap(usernameField);
    remap(emailField);
    remap(passwordField);
    remap(passwordConfirmField);
}

}  // namespace game
