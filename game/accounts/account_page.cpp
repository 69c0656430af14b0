// The wait runs on game time, so a paused game does not report a lost connection.
#include "game/accounts/account_page.h"

#include <algorithm>

#include "game/settings/localizer.h"

namespace game {

using namespace engine;

std::string AccountPage::TryAgainText(int seconds) {
    seconds = std::max(seconds, 1);
    // Minutes are rounded up, so the text does not promise an earlier retry than the wait allows:
    // 120 seconds gives 2, 121 gives (121 + 59) / 60 = 3.
    if (seconds >= 120) return Localizer::GetText("too_many_attempts_minutes", std::to_string((seconds + 59) / 60));
    return Localizer::GetText("too_many_attempts_seconds", std::to_string(seconds));
}

std::string AccountPage::FailureText(const Error& error) {
    if (error.kind == ErrorKind::Refused && error.status == 429)
        // A refusal without a wait still gets one: a minute is the shortest lock-out.
        return TryAgainText(error.retryAfterSeconds > 0 ? error.retryAfterSeconds : 60);
    if (error.kind == ErrorKind::Unreachable) return Localizer::GetText("no_connection");
    return {};
}

int AccountPage::BeginRequest(Button* button) {
    // Must come before requestButton is overwritten: it stops the earlier wait and gives back the
    // earlier button, which would otherwise stay disabled.
    Release();
    runtime.inFlight = true;
    const int number = ++runtime.number;
    requestButton = Ref<Button>(button);
    if (button) button->interactable = false;
    runtime.wait = StartRoutine(NoAnswer(number));
    return number;
}

void AccountPage::EndRequest(int number) {
    // An answer to an older request leaves the newer one's button and wait alone, and one that
    // comes after the wait ran out finds nothing left to release.
    if (number == runtime.number && runtime.inFlight) Release();
}

void AccountPage::Release() {
    runtime.wait.Stop();
    runtime.inFlight = false;
    if (Button* button = requestButton.Get()) button->interactable = true;
    requestButton.Reset();
}

Routine AccountPage::NoAnswer(int number) {
    co_await WaitSeconds{NO_ANSWER_SECONDS};
    if (number != runtime.number || !runtime.inFlight) co_return;
    // The same steps as Release, except for stopping the wait, because that wait is this very
    // routine.
    runtime.inFlight = false;
    if (Button* button = requestButton.Get()) button->interactable = true;
    requestButton.Reset();
    ShowError(Localizer::GetText("no_connection"));
}

void AccountPage::ShowError(const std::string& text) {
    if (TextLabel* label = errorText.Get()) label->SetText(text);
}

}  // namespace game
