// The background music: one looping source that survives scene loads, follows the music
// volume, and can be faded out (Stop) and started again from the top (Restart). The first
// manager made becomes the instance; one made while another exists removes its own object.
// Main thread only. Depends on the engine's audio and routines, SettingsManager and the
// animation routines.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"

namespace engine {
class GameObject;
}

namespace game {

class BGMManager final : public engine::Clonable<BGMManager> {
public:
    static constexpr float FADE_OUT_TIME = 0.3f;  // real seconds

    engine::Ref<engine::AudioSource> bgmAudioSource;
    float bgmBaseVolume = 1.0f;  // the source's authored volume, taken when created
    std::shared_ptr<engine::AudioClip> mainBGMClip;
    bool isPlaying = true;

    // The manager in use, or nullptr.
    static BGMManager* Instance() { return instance.Get(); }
    // Builds a music object for a scene: a looping source playing `clip` at `volume`
    // (before the music volume) and its manager.
    static engine::GameObject* Create(std::shared_ptr<engine::AudioClip> clip, float volume = 0.5f);

    // Fades out over FADE_OUT_TIME of real time, then stops; only while playing.
    void Stop();
    // Plays from the start at full volume; only while stopped. Cancels a fade still running.
    void Restart();
    void MusicVolumeChanged();

    void Awake() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(bgmAudioSource);
    }

private:
    static engine::Ref<BGMManager> instance;
    struct Runtime {
        engine::Event<>::Id volumeSubscription = 0;  // a clone listens on its own
    };
    engine::ResetOnCopy<Runtime> runtime;
    engine::ResetOnCopy<engine::RoutineHandle> fadeRoutine;  // a clone runs its own
};

}  // namespace game
