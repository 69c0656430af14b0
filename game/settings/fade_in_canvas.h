// FadeInCanvas: covers the first moments of a freshly loaded scene with an opaque
// overlay (black in dark mode, else white), waits FADE_DELAY of game time, fades it out
// over FADE_DURATION of real time and then destroys its own object.
// Depends on the engine, ScreenOverlay, AnimRoutines and the settings (dark mode).
#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/frame/screen_overlay.h"

namespace game {

class FadeInCanvas : public engine::Clonable<FadeInCanvas> {
public:
    static constexpr float FADE_DELAY = 0.7f;
    static constexpr float FADE_DURATION = 1.5f;

    void Awake() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainImage);
    }
    void Start() override;

    engine::Ref<ScreenOverlay> mainImage;

private:
    engine::Routine FadeRoutine();
};

}  // namespace game
