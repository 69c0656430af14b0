// Listens to the session store for as long as the component exists.
#include "game/accounts/is_user_activate.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "game/net/login_manager.h"

namespace game {

// Subscribes once to login changes and sets the object's visibility right away, then again on each
// change, by looking up the current user name in the list; OnDestroy ends the subscription.
void IsUserActivate::Awake() {
    if (runtime.subscription == 0) {
        engine::Ref<IsUserActivate> self(this);
        runtime.subscription = LoginManager::OnLoginChanged().Add(self, [self] {
            if (IsUserActivate* s = self.Get()) s->UpdateActivateDeactivate();
        });
    }
    UpdateActivateDeactivate();
}

void IsUserActivate::OnDestroy() {
    if (runtime.subscription != 0) LoginManager::OnLoginChanged().Remove(runtime.subscription);
    // Zero stands for no subscription, so a repeated OnDestroy removes nothing.
    runtime.subscription = 0;
}

void IsUserActivate::UpdateActivateDeactivate() {
    const bool listed = LoginManager::IsLoggedIn() &&
                        std::find(usernames.begin(), usernames.end(), LoginManager::Username()) != usernames.end();
    gameObject()->SetActive(listed);
}

}  // namespace game
