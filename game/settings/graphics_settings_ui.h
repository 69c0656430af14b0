// GraphicsSettingsUI: the settings screen's graphics page: full screen, the resolution
// (stepped through the display's sizes, each once at its best refresh rate), vertical sync
// and anti-aliasing, applied to the real window through the engine's Screen and
// QualitySettings. A size the display refuses leaves the previous one and says so.
// Main thread only. Depends on the settings store, the localiser, the engine's render
// system (Screen, QualitySettings) and UI.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/text_label.h"
#include "game/frame/checkbox.h"

namespace game {

class GraphicsSettingsUI : public engine::Clonable<GraphicsSettingsUI> {
public:
    // The frame rate aimed at without vertical sync.
    static constexpr int UNSYNCED_FRAME_RATE = 240;
    static constexpr int MSAA_SAMPLES = 4;

    engine::Ref<engine::Button> closeButton;
    engine::Ref<Checkbox> fullScreenCheckbox;
    engine::Ref<Checkbox> vsyncCheckbox;
    engine::Ref<Checkbox> antiAliasingCheckbox;
    engine::Ref<engine::TextLabel> resolutionText;
    engine::Ref<engine::Button> prevResolutionButton;
    engine::Ref<engine::Button> nextResolutionButton;
    // Says why the last resolution change did not happen; empty otherwise.
    engine::Ref<engine::TextLabel> resolutionErrorText;
    int32_t resolutionIndex = 0;
    std::vector<engine::DisplayMode> uniqResolutions;

    void SetupResolution();
    void ChangeResolution(int change);
    void SetResolution(int x, int y);
    void EnsureResolutions();
    static std::vector<engine::DisplayMode> GetUniqueResolutions();
    // One mode per size, the one with the highest refresh rate (the first of equals),
    // sorted by height.
    static std::vector<engine::DisplayMode> GetUniqueResolutions(const std::vector<engine::DisplayMode>& modes);
    void FullScreenChanged(bool isFullscreen);
    static void VSyncChanged(bool vSyncOn);
    static void AntiAliasingChanged(bool antiAliasingOn);
    static void ApplyGraphicsSettings();

    void Awake() override;
    void Start() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    void Bind();
    struct Runtime {
        bool bound = false;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
