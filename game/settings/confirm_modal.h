// ConfirmModal: the yes/no dialog the painting and rating panels put in front of an action
// that cannot be undone. It raises OnClose before it runs the confirmed action, so an
// opener that suspended its own input while the dialog was up resumes it first and the
// action starts from the normal state. Main thread only.
// Depends on the engine's buttons and labels and on the Localizer (for the built dialog).
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/ui/button.h"
#include "engine/ui/text_label.h"

namespace game {

class ConfirmModal : public engine::Clonable<ConfirmModal> {
public:
    engine::Ref<engine::Button> confirmYesButton;
    engine::Ref<engine::Button> confirmNoButton;
    engine::Ref<engine::TextLabel> confirmText;
    engine::ResetOnCopy<std::function<void()>> confirmAction;
    engine::ResetOnCopy<engine::Event<>> OnClose;

    // Stores the action, shows the text and the dialog.
    void Open(std::function<void()> action, const std::string& text);
    bool IsOpen() const;

    // What the buttons do (also callable directly).
    void OnYesClicked();
    void OnNoClicked();

    void Awake() override;
    void Start() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(confirmYesButton);
        remap(confirmNoButton);
        remap(confirmText);
    }

    // A full-screen dimmed layer under `parent` with a centred dialog (text, yes and no),
    // hidden until opened.
    static ConfirmModal* Build(engine::Transform* parent);

private:
    std::function<void()>& Action() { return confirmAction; }
    void Subscribe();
    struct Runtime {
        bool subscribed = false;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
