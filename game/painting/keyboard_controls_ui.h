// The on-screen keyboard controls of the drawing panel on touch devices: buttons for the
// painting commands that otherwise need a keyboard. A tap button makes its command read
// as pressed for one frame; a hold button toggles its command on (read as held, and as
// pressed in every frame) until it is toggled off, the panel is closed or the painting
// session ends (ReleaseAll), so no command is left held behind the player's back.
// Main thread only. Depends on the engine UI and InputUtil's bindings; nothing of the
// drawing engine.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "game/player/control_binding.h"

namespace game {

class KeyboardControlButton : public engine::Clonable<KeyboardControlButton> {
public:
    engine::Ref<engine::RectTransform> rectT;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> buttonImage;
    engine::Ref<engine::TextLabel> buttonText;
    ControlBinding* controlBinding = nullptr;
    bool isHold = false;  // a hold button shows its binding's forceOn

    // The light green of a toggled-on button.
    static constexpr engine::Color ON_COLOR{0.4f, 1, 0.4f, 1};

    void Setup(ControlBinding* cb, std::function<void()> onClick);
    void SetToggleIndication(bool isOn);
    void RefreshText();
    bool IsShownOn() const;

    // A hold button follows its binding, however it was switched off.
    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override;
};

class KeyboardControlsUI : public engine::Clonable<KeyboardControlsUI> {
public:
    engine::Ref<engine::RectTransform> buttonContainer;
    std::vector<engine::Ref<KeyboardControlButton>> buttons;

    static const std::array<ControlBinding*, 5> tapBindings;
    static const std::array<ControlBinding*, 3> holdBindings;

    static constexpr float FIRST_BUTTON_Y = -25;
    static constexpr float BUTTON_STEP = 90;
    static constexpr engine::Vector2 CONTAINER_SIZE{360, 770};

    // Builds the (hidden) panel under `parent`, one button per tap binding, then one per
    // hold binding.
    static KeyboardControlsUI* Build(engine::Transform* parent);

    void ToggleOpen();
    bool IsOpen() const;
    // Hides the panel and releases every on-screen command.
    void Close();
    // The command reads as tapped for one frame, starting with the next one.
    void TapControl(ControlBinding* cb);
    void ToggleControlHold(ControlBinding* cb, KeyboardControlButton* button);

    // Clears forceOn of every tap and hold binding, and cancels taps still waiting. The
    // painting session calls it when it ends, whether or not a panel exists.
    static void ReleaseAll();

    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine TapRoutine(ControlBinding* cb);
    inline static uint32_t releaseGeneration = 0;
};

}  // namespace game
