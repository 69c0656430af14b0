// A component that plays sounds from its object's position. Its main voice plays `clip`
// (Play, Stop, PlayScheduled, loop); PlayOneShot starts extra voices that overlap it and
// end by themselves, each keeping the volume it started with. Positional when
// spatialBlend is at least 0.5 (and the clip is mono): logarithmic roll-off, full volume
// within minDistance, gain minDistance / distance beyond, no further fall beyond
// maxDistance. Settings changed between frames are applied by the audio system's update.
// A disabled source, or one on an inactive object, does not play (a warning says so).
// Without an audio device every call is accepted and nothing is heard.
// Depends on the core object model and the audio system.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"

namespace engine {

class AudioSystem;

class AudioSource final : public Clonable<AudioSource> {
public:
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;        // 0..1
    float pitch = 1.0f;         // playback speed factor; values <= 0 hold the sound still
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;   // play `clip` each time the component is enabled
    float spatialBlend = 0.0f;  // 0: heard everywhere alike; 1: positional
    float minDistance = 1.0f;   // world units
    float maxDistance = 500.0f; // world units

    void Play();
    // Starts `clip` when the audio clock (AudioSystem::dspTime) reaches `time` seconds.
    void PlayScheduled(double time);
    void Stop();
    void Pause();
    void UnPause();
    // The main voice plays or waits for its scheduled start.
    bool isPlaying() const;
    // Plays `oneShotClip` once at volume × volumeScale, on top of whatever plays.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShotClip, float volumeScale = 1.0f);
    // One-shot voices still sounding.
    int oneShotsPlaying() const;
    // Playback position of the main voice in seconds.
    double time() const;
    void SetTime(double seconds);

    // The distance attenuation this source applies at `distance` world units.
    float RolloffGain(float distance) const;
    bool IsPositional() const { return spatialBlend >= 0.5f; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    struct OneShot {
        unsigned voice;
        std::shared_ptr<AudioClip> clip;
    };
    bool CanPlay() const;  // only an enabled source on an active object plays
    void ApplySettings(unsigned voice, float gain, const AudioClip* playing);
    void StartMain(double offsetSeconds);
    void ReleaseVoices();
    void DropVoices();  // the device went away: forget voice ids without touching OpenAL

    // What is playing: a clone copies the settings above, never the voices.
    struct Runtime {
        AudioSystem* system = nullptr;  // the system these voices belong to
        unsigned mainVoice = 0;
        std::shared_ptr<AudioClip> mainClip;  // what the main voice holds
        std::vector<OneShot> oneShots;
        double scheduledAt = -1.0;
    };
    ResetOnCopy<Runtime> runtime;
};

}  // namespace engine
