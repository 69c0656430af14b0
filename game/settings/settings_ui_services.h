// SettingsUIServices: what the settings screen calls out to in the layers above it (the
// player's return to the entrance, the pieces of a restart that belong to the network,
// gallery and intro code, the dark-mode switch, the controls page and the Cancel key).
// One lives in the engine as a system, filled in by the game's wiring, so the connections
// end with the engine. Every member may be empty: the screen then skips that step.
// Main thread only. Depends on the engine's object model only.
#pragma once

#include <functional>

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"

namespace game {

class SettingsUIServices final : public engine::EngineSystem {
public:
    // Whether the Cancel binding was pressed this frame.
    std::function<bool()> cancelPressed;
    // Takes the walking player back to the museum entrance.
    std::function<void()> returnToEntrance;
    // Forgets what a restart must forget before the main scene loads again: the cached
    // user record, the weekly themes and the intro lift's played mark.
    std::function<void()> resetForRestart;
    // Switches the whole scene to the dark or the light look.
    std::function<void(bool dark)> setDarkMode;
    // Fills the (empty) controls page the first time it is shown.
    std::function<void(engine::RectTransform& page)> buildControlsPage;

    // The frame in which a Cancel press closed the settings screen (kept here so that the
    // mark ends with the engine whose frames it counts).
    int cancelHandledFrame = -1;

    static SettingsUIServices* Current() {
        engine::Engine* eng = engine::Engine::Current();
        return eng ? eng->GetSystem<SettingsUIServices>() : nullptr;
    }
    static SettingsUIServices& Of(engine::Engine& eng) {
        if (SettingsUIServices* s = eng.GetSystem<SettingsUIServices>()) return *s;
        return eng.AddSystem<SettingsUIServices>();
    }
};

}  // namespace game
