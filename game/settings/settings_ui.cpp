// The settings screen's behaviour: the store's values on its controls, the handlers that
// write them back, opening and closing, restart. The widgets are made in
// settings_ui_layout.cpp.
#include "game/settings/settings_ui.h"

#include <algorithm>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/render_system.h"
#include "game/frame/external_link.h"
#include "game/settings/loading_screen.h"
#include "game/settings/settings_manager.h"
#include "game/settings/settings_ui_services.h"

namespace game {

// The slider runs 0..1, so its middle gives 0.5 * 1.75 = 0.875, the default speed. Below about
// 0.057 the floor takes over: 0.05 would give 0.0875 and becomes 0.1, so the view can still be
// turned at the far left.
float SettingsUI::LookSpeedFromSlider(float slider) { return std::max(slider * MAX_LOOK_SPEED, MIN_LOOK_SPEED); }
// Can exceed 1, since the store accepts speeds up to 2: 2 / 1.75 is about 1.14. Bind clamps the
// result before showing it.
float SettingsUI::SliderFromLookSpeed(float speed) { return speed / MAX_LOOK_SPEED; }
float SettingsUI::InteractionDistanceFromSlider(float slider) { return slider * MAX_INTERACTION_DISTANCE; }
// The default reach of 5 sits at 5 / 40 = 0.125 of the travel.
float SettingsUI::SliderFromInteractionDistance(float distance) { return distance / MAX_INTERACTION_DISTANCE; }

void SettingsUI::MusicVolumeChanged(float volume) { SettingsManager::SetMusicVolume(volume); }
void SettingsUI::SfxVolumeChanged(float volume) { SettingsManager::SetSFXVolume(volume); }
// The argument is the slider position 0..1, not a speed; the conversion happens here.
void SettingsUI::LookSpeedChanged(float speed) { SettingsManager::SetLookSpeed(LookSpeedFromSlider(speed)); }
void SettingsUI::InteractionDistanceChanged(float value) {
    // The store keeps the reach above zero itself.
    SettingsManager::SetInteractionDistance(InteractionDistanceFromSlider(value));
}
void SettingsUI::PenPressureChanged(bool penPressureEnabled) { SettingsManager::SetPenPressureEnabled(penPressureEnabled); }
// Stores the choice first, then lets the service apply it. Without services or the callback the
// choice is still saved.
void SettingsUI::DarkModeChanged(bool darkModeEnabled) {
    SettingsManager::SetDarkModeEnabled(darkModeEnabled);
    SettingsUIServices* services = SettingsUIServices::Current();
    if (services && services->setDarkMode) services->setDarkMode(darkModeEnabled);
}

bool SettingsUI::IsOpen() const { return screen && screen->gameObject()->activeSelf(); }

// A page reference that is not set is skipped, so the screen also works with some pages absent.
void SettingsUI::ShowPage(engine::RectTransform* page, bool show) {
    if (page) page->gameObject()->SetActive(show);
}

void SettingsUI::HideSubPages() {
    ShowPage(graphicsSettingsUI.Get(), false);
    ShowPage(creditsPanel.Get(), false);
    ShowPage(controlsPanel.Get(), false);
}

// Binds first because Open may be called before Start has run. Opening a screen that is already
// open replaces the earlier exit action without running it.
void SettingsUI::Open(bool drawingMode, std::function<void()> exit) {
    Bind();
    ShowPage(screen.Get(), true);
    onExit = std::move(exit);
    // Update compares this with the current frame to ignore the press that led here.
    runtime.openedFrame = engine::Time::frameCount();
    if (penPressureCheckbox) penPressureCheckbox->gameObject()->SetActive(true);
    if (restartButton) restartButton->gameObject()->SetActive(!drawingMode);
    if (returnToEntranceButton) returnToEntranceButton->gameObject()->SetActive(!drawingMode);
    if (exitButton) exitButton->gameObject()->SetActive(false);
    if (graphicsSettingsButton) graphicsSettingsButton->gameObject()->SetActive(false);
}

void SettingsUI::Close() {
    ShowPage(screen.Get(), false);
    HideSubPages();
    // Taken out first: the exit action may open the screen again.
    std::function<void()> exit = std::move(static_cast<std::function<void()>&>(onExit));
    // A moved-from std::function has an unspecified state, so it is emptied explicitly. This must
    // come before the call: if the exit action calls Open, clearing afterwards would wipe the new
    // exit action.
    onExit = nullptr;
    if (exit) exit();
}

void SettingsUI::Restart() {
    if (SettingsUIServices* services = SettingsUIServices::Current(); services && services->resetForRestart)
        services->resetForRestart();
    // Unlike Close, a restart drops the exit action without running it.
    onExit = nullptr;
    ShowPage(screen.Get(), false);
    HideSubPages();
    LoadingScreen::LoadScene("MainScene");
}

void SettingsUI::ShowDiscord() { engine::SystemBrowser::Open(ExternalLinkExtensions::LinkText(ExternalLink::Discord)); }

void SettingsUI::Exit() { engine::Engine::RequestQuit(); }

bool SettingsUI::CancelHandledThisFrame() {
    SettingsUIServices* services = SettingsUIServices::Current();
    // The mark is a frame number, so it expires by itself when the next frame begins and needs no
    // reset.
    return services && services->cancelHandledFrame == engine::Time::frameCount();
}

void SettingsUI::Update() {
    if (!IsOpen()) return;
    // The press that opened the screen is the opener's, not a request to close it again.
    if (runtime.openedFrame == engine::Time::frameCount() || CancelHandledThisFrame()) return;
    SettingsUIServices* services = SettingsUIServices::Current();
    if (!services || !services->cancelPressed || !services->cancelPressed()) return;
    // Marked before Close, because Close runs the exit action, and code reached from there may
    // already ask CancelHandledThisFrame.
    services->cancelHandledFrame = engine::Time::frameCount();
    Close();
}

// Shows the stored values and attaches the handlers, once. Start, Open and Build all call it and
// the first call does the work; a second pass would attach each handler twice. Set the widget
// references before that first call: an empty one is skipped and not tried again.
void SettingsUI::Bind() {
    if (runtime.bound) return;
    runtime.bound = true;
    engine::Ref<engine::Component> self(this);
    auto check = [&](engine::Ref<Checkbox>& box, bool shown, auto handler) {
        if (Checkbox* c = box.Get()) {
            // Set without a callback and before the handler is added, so showing the stored value
            // does not write it back.
            c->SetCheckedNoCallback(shown);
            c->onChange.Add(self, handler);
        }
    };
    check(penPressureCheckbox, SettingsManager::PenPressureEnabled(), [this](bool on) { PenPressureChanged(on); });
    check(darkModeCheckbox, SettingsManager::DarkModeEnabled(), [this](bool on) { DarkModeChanged(on); });
    auto slide = [&](engine::Ref<engine::Slider>& slider, float shown, auto handler) {
        if (engine::Slider* s = slider.Get()) {
            // A stored look speed of 2 shows as a full slider, and the store keeps 2 until the
            // slider is moved, since no notification is sent.
            s->SetValueWithoutNotify(std::clamp(shown, 0.0f, 1.0f));
            s->onValueChanged.Add(self, handler);
        }
    };
    slide(musicVolumeSlider, SettingsManager::MusicVolume(), [this](float v) { MusicVolumeChanged(v); });
    slide(sfxVolumeSlider, SettingsManager::SFXVolume(), [this](float v) { SfxVolumeChanged(v); });
    slide(lookSpeedSlider, SliderFromLookSpeed(SettingsManager::LookSpeed()), [this](float v) { LookSpeedChanged(v); });
    slide(interactionDistanceSlider, SliderFromInteractionDistance(SettingsManager::InteractionDistance()),
          [this](float v) { InteractionDistanceChanged(v); });
    auto click = [&](engine::Ref<engine::Button>& button, auto handler) {
        if (engine::Button* b = button.Get()) b->onClick.Add(self, handler);
    };
    click(closeButton, [this] { Close(); });
    click(restartButton, [this] { Restart(); });
    click(discordButton, [this] { ShowDiscord(); });
    // The services are looked up at click time, not here, so they may be filled in after binding.
    click(returnToEntranceButton, [] {
        SettingsUIServices* services = SettingsUIServices::Current();
        if (services && services->returnToEntrance) services->returnToEntrance();
    });
    click(exitButton, [] { Exit(); });
    click(creditsButton, [this] { ShowPage(creditsPanel.Get(), true); });
    click(closeCreditsButton, [this] { ShowPage(creditsPanel.Get(), false); });
    click(controlsButton, [this] {
        engine::RectTransform* page = controlsPanel.Get();
        if (!page) return;
        SettingsUIServices* services = SettingsUIServices::Current();
        // The page's content is built on the first click that finds the service. If the service is
        // absent, the page opens with what it has and a later click tries again.
        if (!runtime.controlsPageBuilt && services && services->buildControlsPage) {
            runtime.controlsPageBuilt = true;
            services->buildControlsPage(*page);
        }
        ShowPage(page, true);
    });
    click(closeControlsButton, [this] { ShowPage(controlsPanel.Get(), false); });
    click(languagesButton, [this] { ShowPage(languagesPanel.Get(), true); });
    click(graphicsSettingsButton, [this] { ShowPage(graphicsSettingsUI.Get(), true); });
}

// Binding waits for Start (or Open, or the builder): at Awake the references may not be
// set yet.
void SettingsUI::Awake() {
    // The first instance to wake keeps the slot; a later one leaves it alone.
    if (!instance) instance = engine::Ref<SettingsUI>(this);
}
void SettingsUI::Start() { Bind(); }
void SettingsUI::OnDestroy() {
    // Only the registered instance clears the slot, so destroying another one does not unregister
    // it.
    if (instance.Get() == this) instance.Reset();
}

// Lists each Ref member so that the remap can reach it; a Ref added to the class needs a line here
// too. The exit action and the runtime state are absent because ResetOnCopy handles them.
void SettingsUI::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    remap(penPressureCheckbox);
    remap(darkModeCheckbox);
    remap(musicVolumeSlider);
    remap(sfxVolumeSlider);
    remap(lookSpeedSlider);
    remap(interactionDistanceSlider);
    remap(closeButton);
    remap(discordButton);
    remap(languagesButton);
    remap(languagesPanel);
    remap(returnToEntranceButton);
    remap(restartButton);
    remap(exitButton);
    remap(creditsPanel);
    remap(creditsButton);
    remap(closeCreditsButton);
    remap(controlsPanel);
    remap(controlsButton);
    remap(closeControlsButton);
    remap(graphicsSettingsUI);
    remap(graphicsSettingsButton);
    remap(screen);
}

}  // namespace game
