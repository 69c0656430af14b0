// TouchControlsView: what the touch controls look like. While a finger walks, a ring sits
// where it landed with a knob that follows it (held inside the ring); a faint panel marks
// the right half as the look area while nothing looks. Drawn on its own screen canvas
// above the game's interface; only on touch platforms (nothing is made elsewhere).
// Reads TouchScreenMoveAndLook, so the behaviour stays testable without any drawing.
// Main thread only. Depends on the UI toolkit and the touch controls.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/player/touch_screen_move_and_look.h"

namespace game {

class TouchControlsView : public engine::Clonable<TouchControlsView> {
public:
    // Canvas units (reference pixels at 1920 x 1080).
    static constexpr float JOYSTICK_DIAMETER = 240;
    static constexpr float KNOB_DIAMETER = 112;
    static constexpr float KNOB_RANGE = 120;  // farthest the knob moves from the ring's centre
    static constexpr int CANVAS_ORDER = 900;  // above the HUD, below full-screen fades

    // The touch input shown; when unset, the one on this object.
    engine::Ref<TouchScreenMoveAndLook> moveAndLook;

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(moveAndLook);
    }

    bool JoystickShown() const;
    engine::Canvas* canvas() const { return built.canvasRef.Get(); }
    engine::RectTransform* ring() const { return built.ringRef.Get(); }
    engine::RectTransform* knob() const { return built.knobRef.Get(); }
    engine::RectTransform* lookArea() const { return built.lookRef.Get(); }

private:
    // Made by Awake on a canvas of its own and destroyed with this view: a clone builds
    // its own and never destroys the original's.
    struct Built {
        engine::Ref<engine::Canvas> canvasRef;
        engine::Ref<engine::RectTransform> ringRef;
        engine::Ref<engine::RectTransform> knobRef;
        engine::Ref<engine::RectTransform> lookRef;
    };
    engine::ResetOnCopy<Built> built;
};

}  // namespace game
