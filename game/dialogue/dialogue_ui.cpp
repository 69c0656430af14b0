// The line view's routine: one line at a time. A new line replaces the routine of the one
// before, so a line the runtime has moved past can never report itself finished later.
#include "game/dialogue/dialogue_ui.h"

#include <string>

#include "game/player/input_util.h"
#include "game/settings/audio_manager.h"
#include "game/settings/localizer.h"

namespace game {

using namespace engine;

void DialogueUI::EnsureAnimator() {
    if (runtime.animator) return;
    runtime.animator = std::make_unique<DialogueVertexAnimator>(dialogueText, nullptr, [](float pitchCenter) {
        if (AudioManager* audio = AudioManager::Instance()) audio->PlayTalkSound(1.0f, pitchCenter);
    });
}

void DialogueUI::Awake() {
    EnsureAnimator();
    if (Button* b = dialogueButton.Get()) b->onClick.Add(GetObjectId(), [this] { TryAdvanceDialogue(); });
}

void DialogueUI::RunLine(const dialogue::Line& line, std::function<void()> onLineFinished) {
    StopRoutine(runtime.lineRoutine);
    runtime.lineRoutine = StartRoutine(RunLineRoutine(line.text, std::move(onLineFinished)));
}

void DialogueUI::TryAdvanceDialogue() {
    if (dialogueAdvanced) return;
    DialogueVertexAnimator* animator = dialogueVertexAnimator();
    if (animator->textAnimating) animator->stopAnimating = true;
    else dialogueAdvanced = true;
}

Routine DialogueUI::RunLineRoutine(std::string text, std::function<void()> onLineFinished) {
    dialogueAdvanced = false;
    co_await NextFrame{};

    // Scripts write a line break inside a line as backslash and "n".
    std::string withBreaks;
    withBreaks.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            withBreaks.push_back('\n');
            ++i;
        } else {
            withBreaks.push_back(text[i]);
        }
    }
    std::string processed;
    std::vector<DialogueCommand> commands = DialogueUtility::ProcessInputString(withBreaks, processed);

    if (TextLabel* name = speakerName.Get()) {
        const NPC* npc = currentNPC.Get();
        name->SetText(npc && !npc->displayNameKey.empty() ? Localizer::GetText(npc->displayNameKey) : std::string());
    }

    DialogueVertexAnimator* animator = dialogueVertexAnimator();
    animator->textBox = dialogueText;
    StopRoutine(runtime.typeRoutine);
    animator->textAnimating = false;
    animator->stopAnimating = false;
    const float pitch = currentNPC ? currentNPC->pitchCenter : 1.0f;
    runtime.typeRoutine = StartRoutine(animator->AnimateTextIn(std::move(commands), std::move(processed), pitch, {}));

    while (true) {
        if (dialogueAdvanced) {
            // Finished before the callback: the runtime may hand over the next line from it.
            // This routine ends here: forget its handle so that a new line does not stop it
            // while it is still running.
            runtime.lineRoutine.Reset();
            std::function<void()> done = std::move(onLineFinished);
            if (done) done();
            co_return;
        }
        if (InputUtil::UISelect.WasPressed()) TryAdvanceDialogue();
        co_await NextFrame{};
    }
}

}  // namespace game
