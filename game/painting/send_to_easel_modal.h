// SendToEaselModal: the easel-slot chooser. It shows one button per draft slot of the
// logged-in user, with the slot's current draft downloaded fresh (never from the cache)
// as its picture, and hands the chosen 1-based slot to the action it was opened with.
// OnClose is raised before that action, like the confirmation dialog's.
// Main thread only. Depends on the login state, the downloader and the engine's UI.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"

namespace game {

class SendToEaselModal : public engine::Clonable<SendToEaselModal> {
public:
    static constexpr int SLOT_COUNT = 3;

    std::vector<engine::Ref<engine::Button>> slotButtons;
    std::vector<engine::Ref<engine::Image>> slotImages;
    std::vector<engine::Ref<engine::TextLabel>> slotTexts;
    engine::Ref<engine::Button> cancelButton;
    engine::ResetOnCopy<std::function<void(int)>> confirmAction;
    engine::ResetOnCopy<engine::Event<>> OnClose;

    void Open(std::function<void(int)> action);
    bool IsOpen() const;
    // What the buttons do: slot is 1-based.
    void OnSlotClicked(int slot);
    void OnCancelClicked();

    void Awake() override;
    void Start() override { Awake(); }
    void RemapRefs(const engine::RefRemap& remap) override;

    // A dimmed full-screen layer with the title, three slot buttons and a cancel button,
    // hidden until opened.
    static SendToEaselModal* Build(engine::Transform* parent);

private:
    struct Runtime {
        bool subscribed = false;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
