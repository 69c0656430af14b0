// Makes a music source placed in a scene (the exit room's track, a radio) follow the
// music volume: its authored volume, taken on the first frame, times MusicVolume.
// Main thread only. Depends on the engine's audio and SettingsManager.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace game {

class WorldMusicSource final : public engine::Clonable<WorldMusicSource> {
public:
    engine::Ref<engine::AudioSource> audioSource;
    float baseVolume = 1.0f;

    void MusicVolumeChanged();
    void Start() override;
    void RemapRefs(const engine::RefRemap& remap) override { remap(audioSource); }

private:
    engine::Event<>::Id volumeSubscription = 0;
};

}  // namespace game
