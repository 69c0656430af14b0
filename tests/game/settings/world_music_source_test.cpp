// World music follows the music volume from its first frame until it is destroyed.
#include "game/settings/world_music_source.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "game/settings/settings_manager.h"

using namespace engine;
using game::SettingsManager;

namespace {

// The component takes the source's own volume as its base on the first frame and multiplies that
// base by the music volume: 0.8 * 0.5 = 0.4, then 0.8 * 0.25 = 0.2. Scaling the current volume
// instead would give 0.1.
TEST(WorldMusicSource, FollowsTheMusicVolumeAndUnsubscribesWhenDestroyed) {
    PlayerPrefs::UseInMemory();
    Engine engine;
    auto& clock = Time::UseClock<ManualClock>();
    // The event is static and may already have listeners, so the end of the test compares with
    // this count and not with zero.
    size_t listenersBefore = SettingsManager::musicVolumeChanged.Count();
    SettingsManager::SetMusicVolume(0.5f);

    GameObject* go = GameObject::Create("radio");
    auto* source = go->AddComponent<AudioSource>();
    source->volume = 0.8f;
    auto* music = go->AddComponent<game::WorldMusicSource>();
    music->audioSource = source;
    EXPECT_FLOAT_EQ(source->volume, 0.8f) << "nothing changes before the first frame";

    clock.Advance(0.016);
    engine.RunFrame();
    EXPECT_FLOAT_EQ(music->baseVolume, 0.8f);
    EXPECT_FLOAT_EQ(source->volume, 0.4f);

    SettingsManager::SetMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(source->volume, 0.2f);
    SettingsManager::SetSFXVolume(0.1f);
    EXPECT_FLOAT_EQ(source->volume, 0.2f);

    Object::Destroy(go);
    // A frame has to run after Destroy before the listeners are counted.
    clock.Advance(0.016);
    engine.RunFrame();
    EXPECT_EQ(SettingsManager::musicVolumeChanged.Count(), listenersBefore);
    SettingsManager::SetMusicVolume(1.0f);  // must not touch the destroyed component
}

}  // namespace
