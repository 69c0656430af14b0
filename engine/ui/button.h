// Button: a Selectable that raises onClick when clicked, tapped or submitted with the
// keyboard while selected. Depends on Selectable and the core Event.
#pragma once

#include "engine/core/event.h"
#include "engine/core/reset_on_copy.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Clonable<Button, Selectable> {
public:
    // A clone starts without the listeners of the button it was cloned from.
    ResetOnCopy<Event<>> onClick;

    uint32_t HandledEvents() const override { return Selectable::HandledEvents() | UIEvent::PointerClick | UIEvent::Submit; }
    void OnPointerClick(PointerEventData&) override { Press(); }
    void OnSubmit() override { Press(); }
    // What a click does: onClick, when interactable.
    void Press() {
        if (isActiveAndEnabled() && IsInteractable()) onClick.Invoke();
    }
};

}  // namespace engine
