// FPSSounds: the walking character's footstep, jump, slide and landing sounds, played
// through the sound manager at their fixed volumes. Footsteps pick at random among all
// clips but the one played last (kept at index 0), so no clip repeats back to back.
// Main thread only. Depends on the engine's audio clips and the sound manager.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace game {

class FPSSounds : public engine::Clonable<FPSSounds> {
public:
    std::vector<std::shared_ptr<engine::AudioClip>> m_FootstepSounds;
    std::shared_ptr<engine::AudioClip> m_JumpSound;
    std::shared_ptr<engine::AudioClip> m_SlideSound;
    std::shared_ptr<engine::AudioClip> m_LandSound;

    static constexpr float SLIDE_VOLUME = 0.35f;

    void PlayFootStepAudio();
    void PlayJumpSound();
    void PlaySlideSound();
    void PlayLandingSound();

protected:
    // Plays one clip as an effect (the sound manager's PlaySFX at pitch 1). Tests
    // override it to listen.
    virtual void Play(const std::shared_ptr<engine::AudioClip>& clip, float volume);
};

}  // namespace game
