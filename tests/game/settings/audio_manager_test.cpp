// Interface sounds through the ring of sources, on the loopback audio device.
#include "game/settings/audio_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "game/settings/settings_manager.h"
#include "game/settings/sound_library.h"

using namespace engine;
using game::AudioManager;
using game::SettingsManager;

namespace {

// Makes a mono sine at 48000 samples a second, the rate of the loopback device: 0.5 seconds gives
// 24000 samples. The peak of 0.3 leaves room for several tones to sound together, and the signal
// is real rather than silent so that rendered output can be measured.
std::shared_ptr<AudioClip> Tone(const char* name, float seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * 48000));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    return AudioClip::Create(name, s, 1, 48000);
}

// Registers a tone for each sound name and a template with a ring of four sources, but does not
// make the manager. The first Instance() call in a test does that, so a test can still change the
// settings or the resources beforehand.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::UseInMemory();
        Resources::Clear();
        for (const char* name : {"ui_success", "ui_failure", "ui_start_drawing", "ui_talk", "ui_paper_flip",
                                 "ui_save", "ui_game_over", "ui_brush_1", "ui_brush_2"}) {
            // The name is captured by value because the clip may be made after the loop has ended;
            // it points to a string literal, which stays valid.
            Resources::Register(std::string("Sounds/") + name, [name] { return Tone(name, 0.5f); });
        }
        AudioManager::RegisterTemplate(4);
    }
    void TearDown() override {
        // ExistingInstance asks for the manager without making one. Destroying it at once, while
        // the audio system member still exists, lets the next test build a fresh one from its own
        // template.
        if (AudioManager* m = AudioManager::ExistingInstance()) Object::DestroyImmediate(m->gameObject());
        Resources::Clear();
    }
    AudioSystem audio{{AudioSystemOptions::Device::Loopback, 48000}};
};

TEST_F(AudioManagerTest, MadeOnceFromTheTemplateWithItsClips) {
    AudioManager* m = AudioManager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(AudioManager::Instance(), m);
    EXPECT_TRUE(m->gameObject()->activeInHierarchy());
    EXPECT_EQ(m->audioSources.size(), 4u);
    for (auto& s : m->audioSources) EXPECT_TRUE(s) << "the ring points into the clone";
    // A non-null reference could still point into the template; sharing the manager's own object
    // shows that it was carried over to the clone.
    EXPECT_EQ(m->audioSources[0]->gameObject(), m->gameObject());
    ASSERT_TRUE(m->success);
    EXPECT_EQ(m->success->name, "ui_success");
    EXPECT_EQ(m->brushes.size(), 2u);
}

TEST_F(AudioManagerTest, EffectsVolumeScalesEveryEffect) {
    SettingsManager::SetSFXVolume(0.5f);
    AudioManager* m = AudioManager::Instance();
    struct Case { void (*play)(AudioManager*); float volume; };
    // With the effects volume at 0.5, each expected level is half the unscaled one. Paper flip and
    // start of drawing therefore play at 0.7 when asked for 0.5, while failure and game over,
    // which take no level, play at 0.3 and 1.0.
    const Case cases[] = {
        {[](AudioManager* a) { a->PlayPaperFlip(0.5f); }, 0.35f},
        {[](AudioManager* a) { a->PlayStartDrawingSound(0.5f); }, 0.35f},
        {[](AudioManager* a) { a->PlaySuccessSound(0.3f); }, 0.15f},
        {[](AudioManager* a) { a->PlayFailureSound(); }, 0.15f},
        {[](AudioManager* a) { a->PlaySaveSound(0.8f); }, 0.4f},
        {[](AudioManager* a) { a->PlayGameOverSound(); }, 0.5f},
        {[](AudioManager* a) { a->PlayBrushSound(0.2f); }, 0.1f},
    };
    for (const Case& c : cases) {
        // Read before playing, since the index names the source the next effect will use and
        // playing moves it on.
        int index = m->audioSourceIndex;
        c.play(m);
        AudioSource* used = m->audioSources[static_cast<size_t>(index)].Get();
        EXPECT_FLOAT_EQ(used->volume, c.volume);
        EXPECT_FLOAT_EQ(used->pitch, 1.0f);
        // At least one, not exactly one: seven effects on four sources come round again, so the
        // first three sources are used twice and their earlier sound may still be playing.
        EXPECT_GE(used->oneShotsPlaying(), 1);
    }
}

TEST_F(AudioManagerTest, FifthEffectOnARingOfFourReusesTheFirstSourceAndBothSound) {
    AudioManager* m = AudioManager::Instance();
    // The five effects go to sources 0, 1, 2, 3 and 0 again, which leaves the index at 1.
    for (int i = 0; i < 5; ++i) m->PlaySuccessSound(1.0f);
    EXPECT_EQ(m->audioSourceIndex, 1);
    EXPECT_EQ(m->audioSources[0]->oneShotsPlaying(), 2);
    EXPECT_EQ(m->audioSources[1]->oneShotsPlaying(), 1);
    // Effects already sounding keep their level when the effects volume changes.
    audio.RenderLoopback(4800);
    // The effects have sounded for 4800 samples, 0.1 seconds, by now. The next block ends at 0.2
    // seconds, well inside the half-second tones, so silence could only come from the volume
    // change.
    SettingsManager::SetSFXVolume(0.0f);
    // Gives the audio system its update after the change, so a new level would have had its chance
    // to reach the playing sounds before the next block.
    audio.AudioUpdate();
    std::vector<float> out = audio.RenderLoopback(4800);
    double energy = 0;
    for (float v : out) energy += v * v;
    // Squares cannot cancel out as raw samples would. One tone at full level gives about 0.045 x
    // 4800 = 216 per channel, far above 1, while silence gives 0.
    EXPECT_GT(energy, 1.0);
}

TEST_F(AudioManagerTest, TalkVariesVolumeAndPitchWithinItsRanges) {
    AudioManager* m = AudioManager::Instance();
    // A fixed seed makes the 200 draws the same in every run, so the checks on how far they spread
    // cannot fail by chance.
    Random::InitState(9);
    // The lows start above and the highs below anything expected, so the first sound replaces all
    // four.
    float lowV = 9, highV = 0, lowP = 9, highP = 0;
    for (int i = 0; i < 200; ++i) {
        int index = m->audioSourceIndex;
        m->PlayTalkSound(0.8f, 2.0f);
        AudioSource* s = m->audioSources[static_cast<size_t>(index)].Get();
        lowV = std::min(lowV, s->volume), highV = std::max(highV, s->volume);
        lowP = std::min(lowP, s->pitch), highP = std::max(highP, s->pitch);
    }
    // A level of 0.8 may vary from 0.4 to 1.2 and a pitch of 2.0 from 1.2 to 2.8; the small slack
    // is for rounding. The two checks between these bounds need levels near both ends, so a
    // constant level would fail.
    EXPECT_GE(lowV, 0.4f - 1e-5f);
    EXPECT_LE(highV, 1.2f + 1e-5f);
    EXPECT_LT(lowV, 0.5f);
    EXPECT_GT(highV, 1.1f);
    EXPECT_GE(lowP, 1.2f - 1e-5f);
    EXPECT_LE(highP, 2.8f + 1e-5f);
}

TEST_F(AudioManagerTest, MissingTemplateStillGivesAWorkingSilentManager) {
    // Drops the template and the clips from SetUp. This has to come before the first Instance()
    // call, which is when the template is looked for.
    Resources::Clear();
    LogCapture log;
    AudioManager* m = AudioManager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "AudioManager"));
    // There are no clips to play now; these calls only have to come back without a crash.
    m->PlaySuccessSound(1);
    m->PlayBrushSound(1);
    m->PlayTalkSound(1, 1);
    // The size falls back to the default, since the four given in SetUp went with the template.
    EXPECT_EQ(m->audioSources.size(), static_cast<size_t>(AudioManager::DEFAULT_RING_SIZE));
}

TEST(SoundLibrary, RegistersGeneratedClipsByName) {
    Resources::Clear();
    std::filesystem::path dir = std::filesystem::path(OVERPAINT_BINARY_DIR) / "assets" / "sounds";
    // The sounds are made by a separate build step, so a tree without them skips the test instead
    // of failing it.
    if (!std::filesystem::exists(dir / "ui_success.wav")) GTEST_SKIP() << "sounds not generated";
    // The test program lives in the build tree, so the folder is found from it.
    EXPECT_EQ(std::filesystem::canonical(game::SoundLibrary::FindDefaultDirectory()), std::filesystem::canonical(dir));
    EXPECT_GE(game::SoundLibrary::RegisterDefault(), 30);
    auto clip = game::SoundLibrary::Clip("ui_success");
    ASSERT_TRUE(clip);
    EXPECT_EQ(game::SoundLibrary::Clip("ui_success"), clip) << "decoded once, then cached";
    EXPECT_FALSE(game::SoundLibrary::Clip("no_such_sound"));
    // Capturing starts only here, so the single error counted belongs to the missing folder and
    // not to the unknown clip above.
    LogCapture log;
    EXPECT_EQ(game::SoundLibrary::RegisterDirectory("/nonexistent/sounds"), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    // This test has no fixture to clear the registry for it.
    Resources::Clear();
}

}  // namespace
