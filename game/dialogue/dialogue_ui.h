// DialogueUI: the dialogue panel's line view. It types each line into the panel letter by
// letter with a talking sound in the speaking character's voice, and lets the player skip
// to the end of a line or go on to the next. The conversation's glue tells it who speaks
// and shows or hides the panel. Depends on the dialogue runtime's view seam, the UI, the
// player's input and the sound manager.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/dialogue/dialogue_view.h"
#include "engine/ui/button.h"
#include "engine/ui/text_label.h"
#include "game/dialogue/dialogue_vertex_animator.h"
#include "game/dialogue/npc.h"

namespace game {

class DialogueUI : public engine::Clonable<DialogueUI>, public engine::dialogue::DialogueView {
public:
    engine::Ref<engine::TextLabel> dialogueText;  // the panel's text
    engine::Ref<engine::Button> dialogueButton;   // over the whole panel: a click advances
    engine::Ref<NPC> currentNPC;                  // whose voice pitch the sounds use
    engine::Ref<engine::TextLabel> speakerName;   // optional: the speaker's name over the text
    bool dialogueAdvanced = false;

    // Made with the view; the clone of a panel makes its own.
    DialogueVertexAnimator* dialogueVertexAnimator() { EnsureAnimator();
        return runtime.animator.get(); }

    void Awake() override;

    void RunLine(const engine::dialogue::Line& line, std::function<void()> onLineFinished) override;
    // A first press shows the rest of the line, a second one goes on.
    void TryAdvanceDialogue();

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(dialogueText);
        remap(dialogueButton);
        remap(currentNPC);
        remap(speakerName);
    }

private:
    struct Runtime {
        std::unique_ptr<DialogueVertexAnimator> animator;
        engine::RoutineHandle typeRoutine;
        engine::RoutineHandle lineRoutine;
    };
    engine::ResetOnCopy<Runtime> runtime;
    void EnsureAnimator();
    engine::Routine RunLineRoutine(std::string text, std::function<void()> onLineFinished);
};

}  // namespace game
