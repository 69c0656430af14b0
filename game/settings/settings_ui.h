// SettingsUI: the game's pause menu. Sliders for music and effects volume, look speed and
// interaction distance; check boxes for pen pressure and dark mode; buttons for the
// languages, controls, credits and graphics pages, the community chat link, the way back
// to the entrance and a restart. Every change goes to the settings store at once. It opens
// from the walking player and from the painting panel, and the Cancel key closes it.
//
// A Cancel press is used once: the frame the screen opens or closes on Cancel is marked,
// and the openers ask CancelHandledThisFrame() before acting on the same press (so closing
// the screen over the painting panel does not also cancel the painting).
// Main thread only. Depends on the settings store, the localiser, the loading screen, the
// engine's UI and the services the wiring fills in (SettingsUIServices); nothing above the
// settings layer.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/frame/checkbox.h"

namespace game {

class GraphicsSettingsUI;
class LanguagesUI;

class SettingsUI : public engine::Clonable<SettingsUI> {
public:
    inline static engine::Ref<SettingsUI> instance;

    engine::Ref<Checkbox> penPressureCheckbox;
    engine::Ref<Checkbox> darkModeCheckbox;
    engine::Ref<engine::Slider> musicVolumeSlider;
    engine::Ref<engine::Slider> sfxVolumeSlider;
    static constexpr float MAX_LOOK_SPEED = 1.75f;
    static constexpr float MIN_LOOK_SPEED = 0.1f;
    // The distance slider's full travel in world units.
    static constexpr float MAX_INTERACTION_DISTANCE = 40.0f;
    engine::Ref<engine::Slider> lookSpeedSlider;
    engine::Ref<engine::Slider> interactionDistanceSlider;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> discordButton;
    engine::Ref<engine::Button> languagesButton;
    engine::Ref<engine::RectTransform> languagesPanel;
    engine::Ref<engine::Button> returnToEntranceButton;
    engine::Ref<engine::Button> restartButton;
    engine::Ref<engine::Button> exitButton;
    engine::Ref<engine::RectTransform> creditsPanel;
    engine::Ref<engine::Button> creditsButton;
    engine::Ref<engine::Button> closeCreditsButton;
    engine::Ref<engine::RectTransform> controlsPanel;
    engine::Ref<engine::Button> controlsButton;
    engine::Ref<engine::Button> closeControlsButton;
    engine::Ref<engine::RectTransform> graphicsSettingsUI;
    engine::Ref<engine::Button> graphicsSettingsButton;
    // The shown screen (the dimmed layer with the panel); this component's own object
    // stays active so that Update runs to watch for Cancel.
    engine::Ref<engine::RectTransform> screen;
    engine::ResetOnCopy<std::function<void()>> onExit;

    // Shows the screen; `drawingMode` is true when opened over the painting panel, which
    // hides the restart and entrance buttons. `exit` runs when the screen closes.
    void Open(bool drawingMode, std::function<void()> exit);
    void Close();
    void Restart();
    void ShowDiscord();
    static void Exit();
    bool IsOpen() const;

    void MusicVolumeChanged(float volume);
    void SfxVolumeChanged(float volume);
    void LookSpeedChanged(float speed);
    void InteractionDistanceChanged(float value);
    void PenPressureChanged(bool penPressureEnabled);
    void DarkModeChanged(bool darkModeEnabled);

    // The stored value a slider position stands for, and the reverse.
    static float LookSpeedFromSlider(float slider);
    static float SliderFromLookSpeed(float speed);
    static float InteractionDistanceFromSlider(float slider);
    static float SliderFromInteractionDistance(float distance);

    // True in the frame a Cancel press opened or closed the screen.
    static bool CancelHandledThisFrame();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override;

    // The whole screen under a canvas of its own (hidden until opened), the store's values
    // shown and every control bound.
    static SettingsUI* Build(engine::Transform* parent = nullptr);

private:
    void Bind();
    void ShowPage(engine::RectTransform* page, bool show);
    void HideSubPages();
    struct Runtime {
        bool bound = false;
        bool controlsPageBuilt = false;
        int openedFrame = -1;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
