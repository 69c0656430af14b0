// DialogueVertexAnimator: reveals a processed dialogue line in a rich-text label one
// character at a time, running the line's commands (pauses, speed changes, sounds,
// portraits) as their positions come up, and moves and colours the label's glyph quads
// each frame: revealed letters grow in over CHAR_ANIM_TIME, waving and shaking passages
// move. All timing is real (unscaled) time. Plain object, one per dialogue panel; its
// reveal is a routine the panel hosts. Depends on DialogueUtility, the text label's
// layout and the engine's routines; the sounds it plays go through the callback it is
// given and the sound manager.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/ui/text_label.h"
#include "game/dialogue/dialogue_utility.h"

namespace game {

class DialogueVertexAnimator {
public:
    static constexpr engine::Color32 clear{0, 0, 0, 0};
    static constexpr float CHAR_ANIM_TIME = 0.07f;
    static constexpr float NOISE_MAGNITUDE_ADJUSTMENT = 0.06f;
    static constexpr float NOISE_FREQUENCY_ADJUSTMENT = 15.0f;
    static constexpr float WAVE_MAGNITUDE_ADJUSTMENT = 0.04f;
    // What a line waits before its first letter, so the panel has settled.
    static constexpr float START_DELAY = 0.175f;
    static constexpr float DEFAULT_SECONDS_PER_CHARACTER = 1.0f / 60.0f;
    static constexpr float MIN_SOUND_INTERVAL = 0.05f;
    static constexpr float MAX_SOUND_INTERVAL = 0.12f;

    bool textAnimating = false;
    bool stopAnimating = false;
    engine::Ref<engine::TextLabel> textBox;
    std::function<void(const std::string&)> setPortraitFunction;
    std::function<void(float)> playAudioFunction;
    float timeUntilNextDialogueSound = 0;
    float lastDialogueSound = 0;

    DialogueVertexAnimator(engine::Ref<engine::TextLabel> textBox, std::function<void(const std::string&)> setPortrait,
                           std::function<void(float)> playAudio);

    // The reveal of one line; resumed once per frame by its host. It does not end by
    // itself: the next line's reveal replaces it.
    engine::Routine AnimateTextIn(std::vector<DialogueCommand> commands, std::string processedMessage,
                                  float pitchCenter, std::function<void()> onFinish);
    // Asks the running reveal to show the rest of the line at once.
    void SkipToEndOfCurrentMessage();

    // Takes the animation commands out of `commands` and pairs the i-th start with the
    // i-th end; none at all (and an error in the log) when the counts differ.
    static std::vector<TextAnimInfo> SeparateOutTextAnimInfo(std::vector<DialogueCommand>& commands);
    // The offset of character `charIndex` at `time` seconds from the ranges it is in.
    static engine::Vector3 GetAnimPosAdjustment(const std::vector<TextAnimInfo>& ranges, int charIndex, float fontSize,
                                                float time);
    // Plays "Sounds/" + soundId as an effect, or logs that it is missing.
    static void PlaySound(const std::string& soundId);
    // The talking sound, at a random interval of MIN..MAX_SOUND_INTERVAL at most.
    void PlayDialogueSound(float pitchCenter);

private:
    struct Timing {
        float secondsPerCharacter = DEFAULT_SECONDS_PER_CHARACTER;
        float timeOfLastCharacter = 0;
    };
    // Runs once and removes every command at `visibleIndex`.
    void ExecuteCommandsForCurrentIndex(std::vector<DialogueCommand>& commands, int visibleIndex, Timing& timing);
    static bool ShouldShowNextCharacter(const Timing& timing, float now);
    void FinishAnimating(const std::function<void()>& onFinish);
    static float Now();
};

}  // namespace game
