// The option list: sized to its widest shown option, the marker beside the selected one.
// The choice is reported once; the callback is dropped before it runs, so nothing done
// inside it (the runtime's next options included) can see it again.
#include "game/dialogue/dialogue_option_ui.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/player/input_util.h"

namespace game {

using namespace engine;

void DialogueOptionUI::RunLine(const dialogue::Line& line, std::function<void()> onLineFinished) {
    lastSeenLine = line;
    if (onLineFinished) onLineFinished();
}

void DialogueOptionUI::SetSelectedOptionIndex(int32_t index) {
    selectedOptionIndex = std::clamp(index, 0, std::max(0, currentOptionCount - 1));
    if (selectedOptionIndex >= static_cast<int32_t>(optionTexts.size())) return;
    TextLabel* label = optionTexts[static_cast<size_t>(selectedOptionIndex)].Get();
    RectTransform* marker = selectionIndicator.Get();
    if (!label || !marker) return;
    Vector2 p = marker->anchoredPosition;
    p.y = label->rectTransform()->anchoredPosition.y;
    marker->SetAnchoredPosition(p);
}

void DialogueOptionUI::RunOptions(const std::vector<dialogue::Option>& options,
                                  std::function<void(int)> onOptionSelected) {
    StopRoutine(runtime.optionsRoutine);
    currentOptionCount = static_cast<int32_t>(std::min(options.size(), optionTexts.size()));
    // With nothing to choose there is no index to report: the list stays hidden and the
    // player leaves the conversation with the cancel key.
    if (currentOptionCount == 0) {
        Log::Warning("Dialogue options: none to show, nothing can be chosen");
        runtime.onOptionSelected = nullptr;
        if (GameObject* c = mainContainer.Get()) c->SetActive(false);
        return;
    }
    if (GameObject* c = mainContainer.Get()) c->SetActive(true);
    float width = 0, height = 0;
    for (size_t i = 0; i < optionTexts.size(); ++i) {
        TextLabel* label = optionTexts[i].Get();
        if (!label) continue;
        if (i < static_cast<size_t>(currentOptionCount)) {
            label->gameObject()->SetActive(true);
            label->SetText(options[i].text);
            height += OPTION_HEIGHT;
            width = std::max(width, label->preferredWidth());
        } else {
            label->gameObject()->SetActive(false);
        }
    }
    width = std::max(width, MIN_WIDTH);
    if (RectTransform* m = mainT.Get()) m->SetSizeDelta({width + PADDING.x, height + PADDING.y});
    SetSelectedOptionIndex(0);
    runtime.onOptionSelected = std::move(onOptionSelected);
    runtime.optionsRoutine = StartRoutine(OptionsRoutine());
}

void DialogueOptionUI::ChooseOption(int32_t index) {
    if (!runtime.onOptionSelected || index < 0 || index >= currentOptionCount) return;
    SetSelectedOptionIndex(index);
    Choose(selectedOptionIndex);
}

void DialogueOptionUI::HideOptions() {
    runtime.onOptionSelected = nullptr;
    StopRoutine(runtime.optionsRoutine);
    if (GameObject* c = mainContainer.Get()) c->SetActive(false);
}

void DialogueOptionUI::Choose(int32_t index) {
    std::function<void(int)> chosen = std::move(runtime.onOptionSelected);
    runtime.onOptionSelected = nullptr;
    if (GameObject* c = mainContainer.Get()) c->SetActive(false);
    if (chosen) chosen(index);
}

Routine DialogueOptionUI::OptionsRoutine() {
    // The press that finished the line before must not also choose.
    co_await NextFrame{};
    while (runtime.onOptionSelected) {
        if (InputUtil::Up.WasPressed()) SetSelectedOptionIndex(selectedOptionIndex - 1);
        if (InputUtil::Down.WasPressed()) SetSelectedOptionIndex(selectedOptionIndex + 1);
        if (InputUtil::UISelect.WasPressed()) {
            // Forget the handle first: the choice may start new options on this view.
            runtime.optionsRoutine.Reset();
            Choose(selectedOptionIndex);
            co_return;
        }
        co_await NextFrame{};
    }
}

}  // namespace game
