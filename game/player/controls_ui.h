// The controls page: one row per fixed control (plain text) and one per rebindable
// command of InputUtil::allControls, where the player rebinds the command by pressing
// the new key or chord, sets its Shift, Ctrl and Alt requirements, or resets it. Every
// change is stored at once through the binding's own override. The settings screen opens
// the page with ControlsUI::Build(parent) and closes it by hiding or destroying what
// Build returned; hiding it cancels a rebind under way.
// Main thread only. Depends on the engine UI, the input system's any-button-press
// notification, InputUtil and the localiser; nothing of the settings screen itself.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/input/input_device.h"
#include "engine/input/key.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "engine/ui/toggle.h"
#include "game/player/control_binding.h"
#include "game/settings/language_changed_handler.h"

namespace game {

// A fixed control, listed by its localised description.
class UnbindableControlUI : public engine::Clonable<UnbindableControlUI> {
public:
    engine::Ref<engine::TextLabel> mainText;
    std::string locID;

    void RefreshText();
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainText);
    }
};

// One rebindable command. Idle, or remapping: from BeginRebind until the first collected
// key or button is let go (FinishRebind), or until CancelRebind (the cancel button,
// Escape, or the row being hidden). A rebind that collects nothing stays open.
class SingleControlUI : public engine::Clonable<SingleControlUI> {
public:
    engine::Ref<engine::TextLabel> controlNameText;
    engine::Ref<engine::TextLabel> bindingsText;
    engine::Ref<engine::Button> rebindButton;
    engine::Ref<engine::Button> resetButton;
    engine::Ref<engine::Button> cancelButton;
    engine::Ref<engine::Toggle> shiftCheckbox;
    engine::Ref<engine::Toggle> ctrlCheckbox;
    engine::Ref<engine::Toggle> altCheckbox;
    ControlBinding* cb = nullptr;

    // Colour of the "press any key" prompt.
    static constexpr const char* PROMPT_COLOR = "#777777";

    // Binds the row to `binding` and wires its buttons and checkboxes.
    void Setup(ControlBinding* binding);
    void RefreshAllText();
    // The binding's keys and its modifier checkboxes, without raising their events.
    void RefreshUI();
    void BeginRebind();
    void CancelRebind();
    void FinishRebind();
    // Applies what was collected: modifier keys held with another key or button become
    // the binding's modifier flags, every other key an alternative key, every button its
    // control name; then saves the override.
    void RebindControl();
    void ResetControlBinding();

    bool IsRemapping() const { return runtime.isRemapping; }
    void SetIsRemapping(bool remapping);
    // The keys and buttons collected so far in this rebind.
    const std::set<engine::Key>& ActiveKeys() const { return runtime.activeKeys; }
    const std::vector<engine::ControlInfo>& ActiveButtons() const { return runtime.activeButtons; }

    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override;

    // True while any row is remapping, or when a rebind was cancelled with Escape in this
    // frame: the screen around the page then leaves that Escape to the page.
    static bool ConsumesCancel();

private:
    void OnAnyButton(const engine::ControlInfo& control);
    void EndSubscription();
    struct Runtime {
        bool isRemapping = false;
        std::set<engine::Key> activeKeys;
        std::vector<engine::ControlInfo> activeButtons;
        int anyButtonPressHandle = 0;
        bool wired = false;
    };
    engine::ResetOnCopy<Runtime> runtime;
    inline static int remappingRows = 0;
    inline static int64_t cancelledByEscapeFrame = -1;
};

class ControlsUI : public LanguageChangedHandler {
public:
    engine::Ref<engine::RectTransform> contentT;
    std::vector<engine::Ref<SingleControlUI>> singleControlUIs;
    std::vector<engine::Ref<UnbindableControlUI>> unbindableControlUIs;

    // Builds the page under `parent` (stretched over it): a scrolling list of the fixed
    // controls, then every rebindable command, and a reset-all button. The settings
    // screen calls this when the player opens the controls page.
    static ControlsUI* Build(engine::Transform* parent);

    // Refreshes every row's texts (language changes).
    void Refresh() override;
    // Stops any rebind under way.
    void CancelAllRebinds();
    // Whether this frame's Cancel press belongs to the page (a rebind is open, or Escape
    // just cancelled one): the settings screen then does not also close on it.
    static bool ConsumesCancel() { return SingleControlUI::ConsumesCancel(); }
    // Every rebindable command back to its defaults.
    void ResetAll();
    // The row of `binding`, or nullptr.
    SingleControlUI* RowFor(const ControlBinding& binding) const;

    void OnDisable() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<ControlsUI>(*this); }
};

}  // namespace game
