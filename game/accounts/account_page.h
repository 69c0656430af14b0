// AccountPage: what the kiosk's pages that talk to the server share: the error line (plain
// text: a server's message is never read as markup), the button of the request in flight,
// which stays disabled until the answer comes, and the wait after which a server that does
// not answer is reported as "no connection" and the page is usable again. A late answer is
// still taken. Main thread only. Depends on the engine's UI and routines and the Localizer; nothing of
// the kiosk or of any one server call.
#pragma once

#include <string>

#include "engine/base/result.h"
#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/text_label.h"

namespace game {

class AccountPage : public engine::Component {
public:
    // How long a request may go unanswered before the page says there is no connection.
    // The request layer's own limits are far longer (a minute, then one retry).
    static constexpr float NO_ANSWER_SECONDS = 10.0f;

    engine::Ref<engine::TextLabel> errorText;

    bool RequestInFlight() const { return runtime.inFlight; }
    // The text for a failure the page has no text of its own for: too many attempts (with
    // when to try again) or no connection; empty for anything else.
    static std::string FailureText(const engine::Error& error);
    // "Try again in ..." for a wait of `seconds` (whole minutes from two minutes on).
    static std::string TryAgainText(int seconds);

    // A hidden page ends its routines, the wait among them: it gives its button back.
    void OnDisable() override { Release(); }
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(errorText);
        remap(requestButton);
    }

protected:
    // Marks a request as sent from `button` (disabled until EndRequest or the wait runs
    // out); returns the request's number for EndRequest.
    int BeginRequest(engine::Button* button);
    // The answer to request `number` came: when it is the one awaited, the page is usable again.
    void EndRequest(int number);
    // Shows `text` on the error line; pages with their own way of showing errors override it.
    virtual void ShowError(const std::string& text);

private:
    engine::Routine NoAnswer(int number);
    void Release();

    engine::Ref<engine::Button> requestButton;
    struct Runtime {
        bool inFlight = false;
        int number = 0;
        engine::RoutineHandle wait;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
