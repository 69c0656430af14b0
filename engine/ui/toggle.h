// Toggle: an on/off control. A click flips isOn, shows or hides its check graphic and raises
// onValueChanged with the new state. Depends on Selectable.
#pragma once

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/reset_on_copy.h"
#include "engine/ui/selectable.h"

namespace engine {

class Toggle : public Clonable<Toggle, Selectable> {
public:
    Ref<Graphic> graphic;  // shown while on (its object, when it has one of its own)
    ResetOnCopy<Event<bool>> onValueChanged;  // listeners are not cloned

    bool isOn() const { return on; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }

    uint32_t HandledEvents() const override { return Selectable::HandledEvents() | UIEvent::PointerClick | UIEvent::Submit; }
    void OnPointerClick(PointerEventData&) override { InternalToggle(); }
    void OnSubmit() override { InternalToggle(); }
    void OnEnable() override {
        Selectable::OnEnable();
        ShowState();
    }
    void RemapRefs(const RefRemap& remap) override {
        Selectable::RemapRefs(remap);
        remap(graphic);
    }

private:
    void InternalToggle() {
        if (isActiveAndEnabled() && IsInteractable()) SetIsOn(!on);
    }
    void Set(bool value, bool notify) {
        bool changed = value != on;
        on = value;
        ShowState();
        if (notify && changed) onValueChanged.Invoke(on);
    }
    // The check graphic's whole object shows and hides (so a mark under it follows),
    // unless it sits on the toggle's own object.
    void ShowState() {
        Graphic* g = graphic.Get();
        if (!g) return;
        if (g->gameObject() == gameObject()) g->SetEnabled(on);
        else g->gameObject()->SetActive(on);
    }
    bool on = true;
};

}  // namespace engine
