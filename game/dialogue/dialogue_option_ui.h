// DialogueOptionUI: the option view of a conversation. It shows the options of a choice as
// a list with a selection marker moved by the up and down keys, chosen with the select
// key or by clicking or tapping an option; it also takes lines, only to remember the
// last one, and never holds them up. Depends on the dialogue runtime's view seam, the UI
// and the player's input.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/dialogue/dialogue_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"

namespace game {

class DialogueOptionUI : public engine::Clonable<DialogueOptionUI>, public engine::dialogue::DialogueView {
public:
    static constexpr float OPTION_HEIGHT = 50;  // panel height added per shown option
    static constexpr float MIN_WIDTH = 300;
    static constexpr engine::Vector2 PADDING{80, 40};

    std::vector<engine::Ref<engine::TextLabel>> optionTexts;  // one per possible option
    engine::Ref<engine::RectTransform> mainT;
    engine::Ref<engine::GameObject> mainContainer;
    engine::Ref<engine::RectTransform> selectionIndicator;
    engine::dialogue::Line lastSeenLine;
    int32_t selectedOptionIndex = 0;
    int32_t currentOptionCount = 0;

    int32_t SelectedOptionIndex() const { return selectedOptionIndex; }
    // Clamps to the options shown and moves the marker to that option's label.
    void SetSelectedOptionIndex(int32_t index);

    void RunLine(const engine::dialogue::Line& line, std::function<void()> onLineFinished) override;
    bool HandlesOptions() const override { return true; }
    void RunOptions(const std::vector<engine::dialogue::Option>& options,
                    std::function<void(int)> onOptionSelected) override;
    // What a click or tap on option `index` does: choose it, when it is shown.
    void ChooseOption(int32_t index);
    // A conversation that ends or is cancelled takes its unchosen options with it.
    void DialogueComplete() override { HideOptions(); }
    void OnDisable() override { HideOptions(); }

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(optionTexts);
        remap(mainT);
        remap(mainContainer);
        remap(selectionIndicator);
    }

private:
    struct Runtime {
        engine::RoutineHandle optionsRoutine;
        std::function<void(int)> onOptionSelected;
    };
    engine::ResetOnCopy<Runtime> runtime;
    engine::Routine OptionsRoutine();
    void Choose(int32_t index);
    void HideOptions();
};

}  // namespace game
