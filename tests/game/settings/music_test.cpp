// Background music (fade-out, restart, music volume, one instance) and the elevator hum,
// stepped frame by frame with a manual clock on the loopback audio device.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "game/settings/bgm_manager.h"
#include "game/settings/elevator_sound.h"
#include "game/settings/settings_manager.h"
#include "game/settings/world_music_source.h"

using namespace engine;
using game::BGMManager;
using game::SettingsManager;

namespace {

// The length is given in samples at 48 kHz, so Tone(2) holds 96000 of them. The rate matches the
// loopback device set up in the fixture.
std::shared_ptr<AudioClip> Tone(float seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * 48000));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    return AudioClip::Create("tone", s, 1, 48000);
}

// Time moves only through Step, which makes fades and ramps repeatable. The audio pointer is
// borrowed from the engine and is not valid after engine.reset().
class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::UseInMemory();
        engine = std::make_unique<Engine>();
        clock = &Time::UseClock<ManualClock>();
        audio = &engine->AddSystem<AudioSystem>(AudioSystemOptions{AudioSystemOptions::Device::Loopback, 48000});
    }
    void TearDown() override {
        // The manager's object sits in the scene that survives scene changes, and Instance() is
        // static, so it is destroyed here while the engine still exists.
        if (BGMManager* m = BGMManager::Instance()) Object::DestroyImmediate(m->gameObject());
        engine.reset();
    }
    void Step(double dt = 0.1, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // The clock advances before the frame runs, so that frame already sees dt as its
            // elapsed time.
            clock->Advance(dt);
            engine->RunFrame();
        }
    }
    std::unique_ptr<Engine> engine;
    ManualClock* clock = nullptr;
    AudioSystem* audio = nullptr;
};

TEST_F(MusicTest, FirstManagerBecomesTheInstanceAndASecondOneRemovesItself) {
    SettingsManager::SetMusicVolume(0.5f);
    GameObject* first = BGMManager::Create(Tone(2), 0.6f);
    BGMManager* m = first->GetComponent<BGMManager>();
    EXPECT_EQ(BGMManager::Instance(), m);
    EXPECT_FLOAT_EQ(m->bgmBaseVolume, 0.6f);
    // The played volume is the base volume times the music setting: 0.6 * 0.5 = 0.3. The base
    // itself stays at 0.6, so later slider moves do not build on each other.
    EXPECT_FLOAT_EQ(m->bgmAudioSource->volume, 0.3f);
    EXPECT_TRUE(m->bgmAudioSource->isPlaying());
    EXPECT_TRUE(m->isPlaying);
    EXPECT_EQ(first->scene(), SceneManager::DontDestroyOnLoadScene());

    // The Ref turns false once its object is destroyed. The duplicate is still there right after
    // Create, but silent, and is gone after the next frame.
    Ref<GameObject> second = BGMManager::Create(Tone(2), 1.0f);
    EXPECT_EQ(BGMManager::Instance(), m);
    EXPECT_FALSE(second->GetComponent<AudioSource>()->isPlaying());
    Step();
    EXPECT_FALSE(second) << "the second music object is gone";
    EXPECT_EQ(BGMManager::Instance(), m);
    // Only the first one listens to the music volume.
    SettingsManager::SetMusicVolume(1.0f);
    EXPECT_FLOAT_EQ(m->bgmAudioSource->volume, 0.6f);
}

TEST_F(MusicTest, MusicSliderMovesBackgroundAndWorldMusicTogether) {
    BGMManager* m = BGMManager::Create(Tone(2), 0.5f)->GetComponent<BGMManager>();
    GameObject* radio = GameObject::Create("radio");
    auto* src = radio->AddComponent<AudioSource>();
    src->volume = 0.8f;
    radio->AddComponent<game::WorldMusicSource>()->audioSource = src;
    // audioSource is assigned only after AddComponent has returned, so one frame runs with it in
    // place before the slider moves.
    Step();
    SettingsManager::SetMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(m->bgmAudioSource->volume, 0.125f);
    // The volume set on the source serves as its base: 0.8 * 0.25 = 0.2, just as the background
    // music gets 0.5 * 0.25 = 0.125.
    EXPECT_FLOAT_EQ(src->volume, 0.2f);
}

TEST_F(MusicTest, StopFadesOnceOverThreeTenthsOfRealTimeThenStops) {
    BGMManager* m = BGMManager::Create(Tone(5), 0.5f)->GetComponent<BGMManager>();
    AudioSource* s = m->bgmAudioSource.Get();
    Time::SetTimeScale(0.0f);  // the fade runs in real time
    Step(0.1);                 // the frame a fade starts in counts towards it
    m->Stop();
    // The flag drops as soon as Stop is called, while the audio source plays on until the fade
    // ends.
    EXPECT_FALSE(m->isPlaying);
    EXPECT_FLOAT_EQ(s->volume, 0.5f);
    Step(0.1);
    float afterOne = s->volume;
    // One frame is a third of the fade, so the volume is 0.5 * 2/3, about 0.333. After the next
    // frame it is about 0.167, which shows that the second Stop neither restarted nor sped up the
    // fade.
    EXPECT_NEAR(afterOne, 0.5f * (1 - 0.1f / 0.3f), 1e-4f);
    EXPECT_TRUE(s->isPlaying());
    m->Stop();  // a second stop does not start another fade
    Step(0.1);
    EXPECT_NEAR(s->volume, 0.5f * (1 - 0.2f / 0.3f), 1e-4f);
    // Two more frames bring the total to 0.4 s, past the 0.3 s end, so the volume has to stop at
    // zero instead of going negative.
    Step(0.1, 2);
    EXPECT_FLOAT_EQ(s->volume, 0.0f);
    EXPECT_FALSE(s->isPlaying());
    Time::SetTimeScale(1.0f);
}

TEST_F(MusicTest, RestartPlaysFromTheTopOnlyWhenStoppedAndCancelsAFade) {
    SettingsManager::SetMusicVolume(0.5f);
    BGMManager* m = BGMManager::Create(Tone(5), 0.8f)->GetComponent<BGMManager>();
    AudioSource* s = m->bgmAudioSource.Get();
    // Rendering 48000 samples at 48 kHz moves playback on by a second. Without that, a restart
    // from the top could not be told from no restart.
    audio->RenderLoopback(48000);  // one second into the music
    double before = s->time();
    EXPECT_GT(before, 0.9);
    m->Restart();  // already playing: nothing happens
    EXPECT_NEAR(s->time(), before, 1e-3);

    m->Stop();
    Step(0.1);
    m->Restart();  // inside the fade
    EXPECT_TRUE(m->isPlaying);
    // Full volume is back at once, 0.8 * 0.5 = 0.4, not the partly faded value.
    EXPECT_FLOAT_EQ(s->volume, 0.4f);
    EXPECT_NEAR(s->time(), 0.0, 1e-3) << "from the start";
    // Half a second is longer than the whole fade, so a fade that was still running would have
    // silenced the music by now.
    Step(0.1, 5);
    EXPECT_TRUE(s->isPlaying()) << "the cancelled fade does not stop the restarted music";
    EXPECT_FLOAT_EQ(s->volume, 0.4f);
}

TEST_F(MusicTest, ElevatorHumRampsUpHoldsAndRampsDown) {
    SettingsManager::SetSFXVolume(0.8f);
    GameObject* go = GameObject::Create("elevator");
    auto* hum = go->AddComponent<AudioSource>();
    hum->clip = Tone(1);
    hum->loop = true;
    auto* elevator = go->AddComponent<game::ElevatorSound>();
    elevator->elevatorSound = hum;
    elevator->elevatorVolume = 0.5f;
    elevator->elevatorPitch = 1.2f;
    Step(0.05);

    // The move lasts 5 s with a ramp of 1 s at each end, which leaves the hum at its peak from 1 s
    // to 4 s.
    elevator->PlayElevatorSound(5.0f, 1.0f);
    EXPECT_TRUE(hum->isPlaying());
    EXPECT_FLOAT_EQ(hum->volume, 0.0f);
    std::vector<float> volumes;  // one per 0.05 s frame
    // Entry i is the volume at (i + 1) * 0.05 s, so entry 9 is 0.5 s and entry 89 is 4.5 s. The
    // 110 frames cover 5.5 s, past the end of the move.
    for (int i = 0; i < 110; ++i) {
        Step(0.05);
        volumes.push_back(hum->volume);
    }
    const float peak = 0.8f * 0.5f;
    EXPECT_NEAR(volumes[9], peak * 0.5f, 0.03f) << "half-way up after half a second";
    EXPECT_NEAR(hum->pitch, 0.0f, 1e-6f);
    // Entries 22 to 77 run from 1.15 s to 3.9 s, a little inside the hold, so rounding at the ramp
    // edges cannot upset the exact comparison.
    for (int i = 22; i < 78; ++i) EXPECT_FLOAT_EQ(volumes[i], peak) << "holding at frame " << i;
    EXPECT_NEAR(volumes[89], peak * 0.5f, 0.05f) << "half-way down at 4.5 s";
    EXPECT_FALSE(hum->isPlaying()) << "stopped at the end of the move";

    // A new move restarts the hum and the ramp.
    elevator->PlayElevatorSound(2.0f, 0.5f);
    Step(0.05, 5);
    EXPECT_TRUE(hum->isPlaying());
    // Pitch ramps along with volume: 0.25 s into a ramp of 0.5 s gives half of 1.2, which is 0.6.
    // The tolerance allows for about one frame of difference.
    EXPECT_NEAR(hum->pitch, 1.2f * 0.5f, 0.15f);
}

}  // namespace
