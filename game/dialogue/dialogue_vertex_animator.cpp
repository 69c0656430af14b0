// The reveal keeps a copy of the label's glyph quads as laid out and rewrites the live
// quads from it every frame, so nothing accumulates; if the label lays itself out again
// (a resize, a font change), the copy is taken afresh from the new layout.
#include "game/dialogue/dialogue_vertex_animator.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "game/dialogue/perlin_noise.h"
#include "game/settings/audio_manager.h"

namespace game {

using namespace engine;

// Types a line into a text label by rewriting the vertices and colours of its glyph quads.
// AnimateTextIn is the routine that drives it: it splits the animation ranges from the other
// commands, sets the text, and then each frame reveals at most one character, runs the commands
// due at that point and redraws the quads. The textAnimating and stopAnimating flags are the link
// to the outside: a caller sets stopAnimating to skip, and FinishAnimating clears both. The loop
// goes on after the reveal so that wave and shake keep moving, until the routine is stopped or the
// label is gone.
DialogueVertexAnimator::DialogueVertexAnimator(Ref<TextLabel> box, std::function<void(const std::string&)> setPortrait,
                                               std::function<void(float)> playAudio)
    : textBox(box), setPortraitFunction(std::move(setPortrait)), playAudioFunction(std::move(playAudio)) {}

float DialogueVertexAnimator::Now() { return Time::realtimeSinceStartup(); }

void DialogueVertexAnimator::SkipToEndOfCurrentMessage() {
    if (textAnimating) stopAnimating = true;
}

// Takes the animation commands out of the list, so the per-character execution does not meet them,
// and pairs the first start with the first end, the second with the second, and so on. Starts at 2
// and 8 with ends at 5 and 12 give the ranges 2 to 4 and 8 to 11.
std::vector<TextAnimInfo> DialogueVertexAnimator::SeparateOutTextAnimInfo(std::vector<DialogueCommand>& commands) {
    std::vector<DialogueCommand> starts, ends;
    std::erase_if(commands, [&](const DialogueCommand& c) {
        if (c.type == DialogueCommandType::AnimStart) { starts.push_back(c); return true; }
        if (c.type == DialogueCommandType::AnimEnd) { ends.push_back(c); return true; }
        return false;
    });
    std::vector<TextAnimInfo> ranges;
    // Without equal numbers there is no pairing, so the line is typed with no animated ranges.
    if (starts.size() != ends.size()) {
        Log::Error("Unequal number of start and end animation commands. Start Commands: " +
                   std::to_string(starts.size()) + " End Commands: " + std::to_string(ends.size()));
        return ranges;
    }
    for (size_t i = 0; i < starts.size(); ++i)
        ranges.push_back(TextAnimInfo{starts[i].position, ends[i].position, starts[i].textAnimValue});
    return ranges;
}

// Offsets of overlapping ranges add up, and they scale with the font size so that the motion looks
// alike in small and large text.
Vector3 DialogueVertexAnimator::GetAnimPosAdjustment(const std::vector<TextAnimInfo>& ranges, int charIndex,
                                                     float fontSize, float time) {
    Vector3 offset{0, 0, 0};
    const float index = static_cast<float>(charIndex);
    for (const TextAnimInfo& r : ranges) {
        if (charIndex < r.startIndex || charIndex >= r.endIndex) continue;
        if (r.type == TextAnimationType::wave) {
            // Neighbouring characters are 1.5 radians apart, roughly a quarter of a wave, and 6
            // radians a second makes one full swing last about 1.05 seconds.
            offset.y += std::sin(index * 1.5f + time * 6.0f) * fontSize * WAVE_MAGNITUDE_ADJUSTMENT;
        } else if (r.type == TextAnimationType::shake) {
            // Index and time are summed, so character 4 at time 1 reads the same noise as
            // character 3 at time 2, and the shake travels along the text.
            const float u = (index + time) * NOISE_FREQUENCY_ADJUSTMENT;
            offset.x += fontSize * NOISE_MAGNITUDE_ADJUSTMENT * (PerlinNoise::Sample(u, 0) - 0.5f);
            // The second coordinate differs from the one used for x, so the two axes read
            // different noise; with the same one, glyphs would move along a diagonal. Subtracting
            // 0.5 makes a sample of 0.5 mean no shift.
            offset.y += fontSize * NOISE_MAGNITUDE_ADJUSTMENT * (PerlinNoise::Sample(u, 1000) - 0.5f);
        }
    }
    return offset;
}

void DialogueVertexAnimator::PlaySound(const std::string& soundId) {
    const std::string path = "Sounds/" + soundId;
    std::shared_ptr<AudioClip> clip = Resources::Load<AudioClip>(path);
    if (!clip) {
        Log::Error("Sound file not found: " + path);
        return;
    }
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySFX(clip, 1.0f, 1.0f);
}

void DialogueVertexAnimator::PlayDialogueSound(float pitchCenter) {
    const float now = Now();
    // Characters can appear faster than sounds should repeat, so a call within the current random
    // gap is dropped rather than delayed.
    if (now - lastDialogueSound <= timeUntilNextDialogueSound) return;
    timeUntilNextDialogueSound = Random::Range(MIN_SOUND_INTERVAL, MAX_SOUND_INTERVAL);
    lastDialogueSound = now;
    if (playAudioFunction) playAudioFunction(pitchCenter);
}

void DialogueVertexAnimator::ExecuteCommandsForCurrentIndex(std::vector<DialogueCommand>& commands, int visibleIndex,
                                                            Timing& timing) {
    std::vector<DialogueCommand> due;
    // Due commands leave the list before they run. The same index can be visited on many frames,
    // during a pause for example, and each command must take effect once.
    std::erase_if(commands, [&](const DialogueCommand& c) {
        if (c.position != visibleIndex) return false;
        due.push_back(c);
        return true;
    });
    for (const DialogueCommand& c : due) {
        switch (c.type) {
            // Moves the last-character time into the future. At time 10 with a pause of 0.25 and
            // 0.02 seconds per character, the next character comes once the clock passes 10.27.
            case DialogueCommandType::Pause: timing.timeOfLastCharacter = Now() + c.floatValue; break;
            // The tag gives characters per second: 50 becomes 0.02 seconds each.
            case DialogueCommandType::TextSpeedChange: timing.secondsPerCharacter = 1.0f / c.floatValue; break;
            case DialogueCommandType::Sound: PlaySound(c.stringValue); break;
            case DialogueCommandType::Portrait:
                if (setPortraitFunction) setPortraitFunction(c.stringValue);
                break;
            default: break;
        }
    }
}

bool DialogueVertexAnimator::ShouldShowNextCharacter(const Timing& timing, float now) {
    return now - timing.timeOfLastCharacter > timing.secondsPerCharacter;
}

void DialogueVertexAnimator::FinishAnimating(const std::function<void()>& onFinish) {
    // Both flags are cleared before the callback, so it sees a finished line, and a skip request
    // is used up once.
    textAnimating = false;
    stopAnimating = false;
    if (onFinish) onFinish();
}

Routine DialogueVertexAnimator::AnimateTextIn(std::vector<DialogueCommand> commands, std::string processedMessage,
                                              float pitchCenter, std::function<void()> onFinish) {
    textAnimating = true;
    Timing timing;
    std::vector<TextAnimInfo> ranges = SeparateOutTextAnimInfo(commands);

    // A skip during this delay ends the wait and stays set, so the loop's first pass then reveals
    // the whole line.
    const float waitStart = Now();
    while (Now() - waitStart < START_DELAY && !stopAnimating) co_await NextFrame{};

    // Looked up after the wait, since the label may have been destroyed meanwhile; the loop
    // repeats the lookup each frame for the same reason.
    TextLabel* box = textBox.Get();
    if (!box) {
        FinishAnimating(onFinish);
        co_return;
    }
    box->SetText(processedMessage);
    // Lays the new text out now, because the character count and the quads are read straight
    // afterwards.
    box->ForceMeshUpdate();

    std::vector<std::vector<Vector3>> keptVertices;
    std::vector<std::vector<Color32>> keptColors;
    int keptLayout = -1;
    auto keep = [&](const TextInfo& info) {
        keptVertices.clear();
        keptColors.clear();
        for (const TextMeshInfo& mesh : info.meshInfo) {
            keptVertices.push_back(mesh.vertices);
            keptColors.push_back(mesh.colors32);
        }
        keptLayout = box->layoutCount();
    };
    keep(box->textInfo());
    const int characterCount = box->textInfo().characterCount();
    // A start time of -1 marks a character not yet revealed.
    std::vector<float> startTimes(static_cast<size_t>(characterCount), -1.0f);
    int visibleIndex = 0;

    while (true) {
        box = textBox.Get();
        if (!box) co_return;
        const float now = Now();
        if (stopAnimating) {
            // The remaining characters share one start time and grow in together. Commands at the
            // positions jumped over are not run; those at the very end still are.
            for (int i = visibleIndex; i < characterCount; ++i) startTimes[static_cast<size_t>(i)] = now;
            visibleIndex = characterCount;
            FinishAnimating(onFinish);
        }
        // The index may equal the count so that commands placed after the last character run as
        // well: in "Hi" followed by a sound tag, the command has position 2 and the count is 2.
        if (ShouldShowNextCharacter(timing, now) && visibleIndex <= characterCount) {
            ExecuteCommandsForCurrentIndex(commands, visibleIndex, timing);
            // Checked again because a pause or a slower speed that has just run may postpone this
            // character.
            if (visibleIndex < characterCount && ShouldShowNextCharacter(timing, now)) {
                startTimes[static_cast<size_t>(visibleIndex)] = now;
                PlayDialogueSound(pitchCenter);
                ++visibleIndex;
                timing.timeOfLastCharacter = now;
                if (visibleIndex == characterCount) FinishAnimating(onFinish);
            }
        }

        TextInfo& info = box->textInfo();
        if (box->layoutCount() != keptLayout) keep(info);
        // A new layout may hold fewer characters than startTimes was sized for, or more.
        const int count = std::min(characterCount, info.characterCount());
        for (int i = 0; i < count; ++i) {
            const TextCharacterInfo& ci = info.characterInfo[static_cast<size_t>(i)];
            if (!ci.isVisible || ci.meshIndex < 0 || ci.meshIndex >= static_cast<int>(info.meshInfo.size())) continue;
            TextMeshInfo& mesh = info.meshInfo[static_cast<size_t>(ci.meshIndex)];
            const auto& srcVerts = keptVertices[static_cast<size_t>(ci.meshIndex)];
            const auto& srcColors = keptColors[static_cast<size_t>(ci.meshIndex)];
            const size_t v0 = static_cast<size_t>(ci.vertexIndex);
            // A glyph uses four consecutive vertices, which must lie within both the kept copy and
            // the live mesh.
            if (v0 + 4 > srcVerts.size() || v0 + 4 > mesh.vertices.size()) continue;
            const bool shown = i < visibleIndex;
            const float start = startTimes[static_cast<size_t>(i)];
            // Grows from 0 to 1 over CHAR_ANIM_TIME; halfway through, the glyph is drawn at half
            // size.
            const float t = start < 0 ? 0.0f : std::min(1.0f, (now - start) / CHAR_ANIM_TIME);
            const Vector3 centre = (srcVerts[v0] + srcVerts[v0 + 2]) * 0.5f;
            const Vector3 offset = GetAnimPosAdjustment(ranges, i, ci.pointSize, now);
            for (size_t k = 0; k < 4; ++k) {
                mesh.colors32[v0 + k] = shown ? srcColors[v0 + k] : clear;
                // Scales the kept corner about the glyph's centre and then adds the offset, so the
                // motion is not shrunk with the glyph. At t = 0 the four corners meet in one
                // point.
                mesh.vertices[v0 + k] = offset + centre + (srcVerts[v0 + k] - centre) * t;
            }
        }
        // Called once after the loop, when the quads for this frame have been rewritten.
        box->UpdateVertexData();
        co_await NextFrame{};
    }
}

}  // namespace game
