// The graphics page's resolution list and its settings. See graphics_settings_ui.h.
#include "game/settings/graphics_settings_ui.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/game_object.h"
#include "game/settings/localizer.h"
#include "game/settings/settings_manager.h"

namespace game {

namespace {
std::string SizeText(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }
}  // namespace

// Searches the kept list for each mode and replaces a match only on a strictly higher rate. For
// example 1920x1080 at 60, 1280x720 at 60 and 1920x1080 at 144 first give 1080 at 144 and 720 at
// 60; sorting then puts 720 first.
std::vector<engine::DisplayMode> GraphicsSettingsUI::GetUniqueResolutions(
    const std::vector<engine::DisplayMode>& modes) {
    std::vector<engine::DisplayMode> kept;
    for (const engine::DisplayMode& m : modes) {
        auto same = std::find_if(kept.begin(), kept.end(), [&](const engine::DisplayMode& k) {
            return k.width == m.width && k.height == m.height;
        });
        if (same == kept.end()) kept.push_back(m);
        else if (m.refreshRate > same->refreshRate) *same = m;
    }
    // Only heights are compared, so sizes of equal height, such as 1920x1080 and 2560x1080, stay
    // in the order in which they were first met.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const engine::DisplayMode& a, const engine::DisplayMode& b) { return a.height < b.height; });
    return kept;
}

std::vector<engine::DisplayMode> GraphicsSettingsUI::GetUniqueResolutions() {
    return GetUniqueResolutions(engine::Screen::resolutions());
}

// Leaves at least one entry in the list, which the modulo in ChangeResolution and the last-entry
// fallback in SetupResolution depend on. A list that is already filled is kept, not read again.
void GraphicsSettingsUI::EnsureResolutions() {
    if (uniqResolutions.empty()) uniqResolutions = GetUniqueResolutions();
    // A display that lists nothing (no window) still has the size it shows now.
    if (uniqResolutions.empty()) uniqResolutions.push_back(engine::Screen::currentResolution());
}

void GraphicsSettingsUI::SetupResolution() {
    EnsureResolutions();
    const engine::DisplayMode now = engine::Screen::currentResolution();
    if (engine::TextLabel* t = resolutionText.Get()) t->SetText(SizeText(now.width, now.height));
    auto at = std::find_if(uniqResolutions.begin(), uniqResolutions.end(), [&](const engine::DisplayMode& m) {
        return m.width == now.width && m.height == now.height;
    });
    // A current size that is not in the list selects the last entry, which has the greatest
    // height.
    resolutionIndex = at == uniqResolutions.end() ? static_cast<int32_t>(uniqResolutions.size()) - 1
                                                  : static_cast<int32_t>(at - uniqResolutions.begin());
}

void GraphicsSettingsUI::ChangeResolution(int change) {
    EnsureResolutions();
    const int n = static_cast<int>(uniqResolutions.size());
    // In C++ the result of % takes the sign of the dividend, so n is added before the second %.
    // With 5 sizes, -1 from index 0 gives -1 + 5 = 4, and +1 from index 4 gives 0.
    resolutionIndex = static_cast<int32_t>(((resolutionIndex + change) % n + n) % n);
    // The index has already moved before the size is tried; when the size is refused,
    // SetResolution puts the index back through SetupResolution.
    const engine::DisplayMode& m = uniqResolutions[static_cast<size_t>(resolutionIndex)];
    SetResolution(m.width, m.height);
}

void GraphicsSettingsUI::SetResolution(int x, int y) {
    std::string error;
    const bool ok = engine::Screen::TrySetResolution(x, y, &error);
    if (engine::TextLabel* e = resolutionErrorText.Get()) e->SetText(ok ? std::string() : Localizer::GetText("resolution_refused"));
    if (!ok) {
        // The engine's reason goes to the log only; the player sees the localised text.
        engine::Log::Warning("Resolution " + SizeText(x, y) + " not applied: " + error);
        // The label keeps showing the size in place, and the index points at it again.
        SetupResolution();
        return;
    }
    if (engine::TextLabel* t = resolutionText.Get()) t->SetText(SizeText(x, y));
}

// Nothing is stored in SettingsManager here: Bind reads the checkbox state back from the window
// mode.
void GraphicsSettingsUI::FullScreenChanged(bool isFullscreen) {
    engine::Screen::SetWindowMode(isFullscreen ? engine::WindowMode::FullScreenWindow : engine::WindowMode::Windowed);
}

void GraphicsSettingsUI::VSyncChanged(bool vSyncOn) {
    // Stored first, because ApplyGraphicsSettings takes no arguments and reads both values from
    // SettingsManager; the other way round the old value would be applied.
    SettingsManager::SetVSyncEnabled(vSyncOn);
    ApplyGraphicsSettings();
}

void GraphicsSettingsUI::AntiAliasingChanged(bool antiAliasingOn) {
    SettingsManager::SetAntiAliasingEnabled(antiAliasingOn);
    ApplyGraphicsSettings();
}

void GraphicsSettingsUI::ApplyGraphicsSettings() {
    engine::QualitySettings::SetVSyncCount(SettingsManager::VSyncEnabled() ? 1 : 0);
    engine::QualitySettings::SetAntiAliasing(SettingsManager::AntiAliasingEnabled() ? MSAA_SAMPLES : 0);
}

void GraphicsSettingsUI::Bind() {
    // Without this guard a second call would add the handlers again, and one click on an arrow
    // would step two sizes.
    if (runtime.bound) return;
    runtime.bound = true;
    engine::Ref<engine::Component> self(this);
    if (Checkbox* c = fullScreenCheckbox.Get()) {
        // Set without the callback, so that showing the present state does not apply it again.
        // Every mode other than Windowed counts as full screen.
        c->SetCheckedNoCallback(engine::Screen::windowMode() != engine::WindowMode::Windowed);
        c->onChange.Add(self, [this](bool on) { FullScreenChanged(on); });
    }
    if (Checkbox* c = vsyncCheckbox.Get()) {
        c->SetCheckedNoCallback(SettingsManager::VSyncEnabled());
        c->onChange.Add(self, [](bool on) { VSyncChanged(on); });
    }
    if (Checkbox* c = antiAliasingCheckbox.Get()) {
        c->SetCheckedNoCallback(SettingsManager::AntiAliasingEnabled());
        c->onChange.Add(self, [](bool on) { AntiAliasingChanged(on); });
    }
    if (engine::Button* b = prevResolutionButton.Get()) b->onClick.Add(self, [this] { ChangeResolution(-1); });
    if (engine::Button* b = nextResolutionButton.Get()) b->onClick.Add(self, [this] { ChangeResolution(+1); });
    if (engine::Button* b = closeButton.Get()) b->onClick.Add(self, [this] { gameObject()->SetActive(false); });
    SetupResolution();
}

void GraphicsSettingsUI::Awake() {}
void GraphicsSettingsUI::Start() { Bind(); }

// Passes on every Ref field of the class; a Ref added to the header needs its line here too.
void GraphicsSettingsUI::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    remap(closeButton);
    remap(fullScreenCheckbox);
    remap(vsyncCheckbox);
    remap(antiAliasingCheckbox);
    remap(resolutionText);
    remap(prevResolutionButton);
    remap(nextResolutionButton);
    remap(resolutionErrorText);
}

}  // namespace game
