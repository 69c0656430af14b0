/*
 * Scales an audio source's volume by the music setting, once at start and again on each change
 * event.
 */
#include "game/settings/world_music_source.h"

#include "game/settings/settings_manager.h"

namespace game {

void WorldMusicSource::Start() {
    if (auto* s = audioSource.Get()) baseVolume = s->volume;
    // A zero id means not yet subscribed, so a repeated Start does not add a second listener.
    if (!runtime.volumeSubscription)
        runtime.volumeSubscription = SettingsManager::musicVolumeChanged.Add(engine::Ref<engine::Component>(this),
                                                                     [this] { MusicVolumeChanged(); });
    MusicVolumeChanged();
}

void WorldMusicSource::MusicVolumeChanged() {
    // Scaling from baseVolume keeps changes from compounding: 0.8 at half music volume is 0.4
    // every time.
    if (auto* s = audioSource.Get()) s->volume = baseVolume * SettingsManager::MusicVolume();
}

}  // namespace game
