/*
 * Keeps at most one subscription per follower to the dark mode event and passes each mode to the
 * derived class. The subscription id doubles as the state, zero meaning not listening, so stopping
 * twice is harmless.
 */
#include "game/settings/dark_mode_follower.h"

#include "engine/core/ref.h"
#include "game/settings/dark_mode_settings.h"
#include "game/settings/settings_manager.h"

namespace game {

DarkModeFollower::~DarkModeFollower() { StopFollowing(); }

void DarkModeFollower::Follow() {
    if (runtime.subscription == 0)
        runtime.subscription = DarkModeSettings::Instance().onDarkModeChanged.Add(
            engine::Ref<engine::Component>(this), [this](bool dark) { HandleDarkModeChanged(dark); });
    // Runs on repeated calls too: a second Follow adds no listener but applies the stored setting
    // again.
    HandleDarkModeChanged(SettingsManager::DarkModeEnabled());
}

void DarkModeFollower::OnDestroy() { StopFollowing(); }

void DarkModeFollower::StopFollowing() {
    if (runtime.subscription == 0) return;
    DarkModeSettings::Instance().onDarkModeChanged.Remove(runtime.subscription);
    runtime.subscription = 0;
}

}  // namespace game
