// DarkModeFollower: the base of the dark-mode swappers and of DarkModeActivate. It listens
// to DarkModeSettings::onDarkModeChanged, bound to itself so a destroyed follower is never
// called, and applies the stored setting once right after subscribing. It subscribes when
// it wakes, or earlier through Follow() for an object that is built hidden and must still
// hear every switch. Depends on DarkModeSettings and SettingsManager only.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reset_on_copy.h"

namespace game {

class DarkModeFollower : public engine::Component {
public:
    ~DarkModeFollower() override;

    virtual void HandleDarkModeChanged(bool isDarkMode) = 0;

    // Subscribes (once) and applies the stored setting; safe to call on a hidden object.
    void Follow();
    bool IsFollowing() const { return runtime.subscription != 0; }

    void OnDestroy() override;

private:
    void StopFollowing();
    struct Runtime {
        engine::Event<bool>::Id subscription = 0;  // a clone subscribes on its own
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
