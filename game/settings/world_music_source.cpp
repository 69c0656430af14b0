#include "game/settings/world_music_source.h"

#include "game/settings/settings_manager.h"

namespace game {

void WorldMusicSource::Start() {
    if (auto* s = audioSource.Get()) baseVolume = s->volume;
    if (!runtime.volumeSubscription)
        runtime.volumeSubscription = SettingsManager::musicVolumeChanged.Add([this] { MusicVolumeChanged(); });
    MusicVolumeChanged();
}

void WorldMusicSource::OnDestroy() {
    if (runtime.volumeSubscription) SettingsManager::musicVolumeChanged.Remove(runtime.volumeSubscription);
    runtime.volumeSubscription = 0;
}

void WorldMusicSource::MusicVolumeChanged() {
    if (auto* s = audioSource.Get()) s->volume = baseVolume * SettingsManager::MusicVolume();
}

}  // namespace game
