// The interface's sound effects (success, failure, paper flip, brushes, talk, save, start
// drawing, game over), played through a fixed ring of audio sources and scaled by the
// effects volume. One manager for the whole run, made on first use from the resource
// template "AudioManager" and kept across scene loads. Playing never allocates a source:
// the ring is reused, and a source may be reused while its last one-shot still sounds.
// Main thread only. Depends on the engine's audio and object model and SettingsManager.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace game {

class AudioManager final : public engine::Clonable<AudioManager> {
public:
    static constexpr const char* AUDIO_MANAGER_PATH = "AudioManager";
    // Sources in the ring of the template that RegisterTemplate builds.
    static constexpr int DEFAULT_RING_SIZE = 8;

    std::vector<engine::Ref<engine::AudioSource>> audioSources;
    int32_t audioSourceIndex = 0;
    std::shared_ptr<engine::AudioClip> success, failure, startDrawing, talk, paperFlip, save, gameOver;
    std::vector<std::shared_ptr<engine::AudioClip>> brushes;

    // The manager, made on first use (EnsureInstance).
    static AudioManager* Instance();
    static void EnsureInstance();
    // The manager if it was made already, without making it.
    static AudioManager* ExistingInstance() { return instance.Get(); }
    // Registers the "AudioManager" template: a ring of `ringSize` sources and the clips
    // from the sound library ("Sounds/ui_success" ...).
    static void RegisterTemplate(int ringSize = DEFAULT_RING_SIZE);

    void PlaySuccessSound(float intensity);
    void PlayFailureSound();
    void PlaySaveSound(float intensity);
    void PlayPaperFlip(float intensity);
    void PlayStartDrawingSound(float intensity);
    void PlayBrushSound(float intensity);
    void PlayTalkSound(float intensity, float pitchCenter);
    void PlayGameOverSound();
    // Plays `clip` once on the next source of the ring at SFXVolume × volume.
    void PlaySFX(const std::shared_ptr<engine::AudioClip>& clip, float volume, float pitch);
    // The source at audioSourceIndex; the index then moves on, wrapping to 0.
    engine::AudioSource* GetNextAudioSource();

    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(audioSources);
    }

private:
    static engine::Ref<AudioManager> instance;
};

}  // namespace game
