// Button: a Selectable that raises onClick when clicked, tapped or submitted with the
// keyboard while selected. Depends on Selectable and the core Event.
#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Clonable<Button, Selectable> {
public:
    Event<> onClick;
    // Buttons start without a copy of the listeners of the button they were cloned from.
    Button() = default;
    Button(const Button& other) : Clonable<Button, Selectable>(other) {}

    uint32_t HandledEvents() const override { return Selectable::HandledEvents() | UIEvent::PointerClick | UIEvent::Submit; }
    void OnPointerClick(PointerEventData&) override { Press(); }
    void OnSubmit() override { Press(); }
    // What a click does: onClick, when interactable.
    void Press() {
        if (isActiveAndEnabled() && IsInteractable()) onClick.Invoke();
    }
};

}  // namespace engine
