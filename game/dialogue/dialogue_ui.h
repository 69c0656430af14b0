// DialogueUI: the dialogue panel's line view. It types each line into the panel letter by
// letter with a talking sound in the speaking character's voice, and lets the player skip
// to the end of a line or go on to the next. The conversation's glue tells it who speaks
// and shows or hides the panel. Depends on the dialogue runtime's view seam and the UI.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/dialogue/dialogue_view.h"
#include "engine/ui/text_label.h"
#include "game/dialogue/npc.h"

namespace game {

class DialogueUI : public engine::Component, public engine::dialogue::DialogueView {
public:
    engine::Ref<engine::TextLabel> dialogueText;  // the panel's text
    engine::Ref<NPC> currentNPC;                      // whose voice pitch the sounds use

    void RunLine(const engine::dialogue::Line& line, std::function<void()> onLineFinished) override;
};

}  // namespace game
