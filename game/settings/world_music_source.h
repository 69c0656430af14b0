// Makes a music source placed in a scene (the exit room's track, a radio) follow the
// music volume: its authored volume, taken on the first frame, times MusicVolume.
// Main thread only. Depends on the engine's audio and SettingsManager.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reset_on_copy.h"

namespace game {

class WorldMusicSource final : public engine::Clonable<WorldMusicSource> {
public:
    engine::Ref<engine::AudioSource> audioSource;
    float baseVolume = 1.0f;

    void MusicVolumeChanged();
    void Start() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(audioSource);
    }

private:
    struct Runtime {
        engine::Event<>::Id volumeSubscription = 0;  // a clone listens on its own
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
