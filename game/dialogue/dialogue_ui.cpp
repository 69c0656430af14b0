// The dialogue panel's line view, until its typing behaviour lands: a line is done as soon
// as it is handed over, so a conversation can already run through its choices.
#include "game/dialogue/dialogue_ui.h"

namespace game {

void DialogueUI::RunLine(const engine::dialogue::Line& line, std::function<void()> onLineFinished) {
    if (engine::TextLabel* label = dialogueText.Get()) label->SetText(line.text);
    if (onLineFinished) onLineFinished();
}

}  // namespace game
