// The name is refreshed whenever the page shows, so it follows every login.
#include "game/accounts/logged_in_screen.h"

#include "game/net/login_manager.h"
#include "game/rating/rating_ui.h"

namespace game {

using namespace engine;

void LoggedInScreen::Awake() {
    if (runtime.wired) return;
    runtime.wired = true;
    if (TextLabel* label = usernameText.Get()) label->richText = false;
    if (Button* b = myPaintingsButton.Get())
        b->onClick.Add(Ref<LoggedInScreen>(this), [] { RatingUI::OpenPaintedByLink(LoginManager::Username()); });
}

void LoggedInScreen::OnEnable() {
    if (TextLabel* label = usernameText.Get()) label->SetText(LoginManager::Username());
}

void LoggedInScreen::RemapRefs(const RefRemap& remap) {
    Component::RemapRefs(remap);
    remap(usernameText);
    remap(myPaintingsButton);
}

}  // namespace game
