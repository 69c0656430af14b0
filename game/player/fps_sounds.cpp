// Character sounds through the sound manager.
#include "game/player/fps_sounds.h"

#include <utility>

#include "engine/core/random.h"
#include "game/settings/audio_manager.h"

namespace game {

void FPSSounds::Play(const std::shared_ptr<engine::AudioClip>& clip, float volume) {
    // Without a sound manager the call does nothing, so the character works silently.
    if (AudioManager* manager = AudioManager::Instance()) manager->PlaySFX(clip, volume, 1.0f);
}

void FPSSounds::PlayFootStepAudio() {
    int count = int(m_FootstepSounds.size());
    if (count == 0) return;
    if (count == 1) {
        Play(m_FootstepSounds[0], 1.0f);
        return;
    }
    // Starting at 1 skips index 0, the clip played last. A single clip is handled above because
    // this range would then be empty.
    int n = engine::Random::Range(1, count);
    Play(m_FootstepSounds[size_t(n)], 1.0f);
    // With clips A, B, C and n = 2, C plays and the order becomes C, B, A, so A can be picked
    // again.
    std::swap(m_FootstepSounds[size_t(n)], m_FootstepSounds[0]);
}

void FPSSounds::PlayJumpSound() { Play(m_JumpSound, 1.0f); }
void FPSSounds::PlaySlideSound() { Play(m_SlideSound, SLIDE_VOLUME); }
void FPSSounds::PlayLandingSound() { Play(m_LandSound, 1.0f); }

}  // namespace game
