// The audio system inside the frame loop, and the clips the build synthesises.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Tests sound as numbers, without anyone listening. The first test moves a speaker away from a
// listener at the origin and compares the energy of the samples rendered at each distance; each
// reading needs the move first, then a frame, then the rendering. The second walks the folder of
// built sounds, decodes each wav and ogg file, and picks extra checks by file name.
TEST(AudioEngine, FrameLoopMovesVoicesWithTheirObjects) {
    Engine engine;
    auto& audio = engine.AddSystem<AudioSystem>(AudioSystemOptions{AudioSystemOptions::Device::Loopback, 48000});
    ASSERT_TRUE(audio.hasDevice());
    GameObject* camera = GameObject::Create("camera");
    camera->AddComponent<AudioListener>();
    GameObject* speaker = GameObject::Create("speaker");
    auto* src = speaker->AddComponent<AudioSource>();
    std::vector<float> tone(48000);
    // The sign flips every 24 samples, so a period is 48 samples: a 1000 Hz square wave at 48000
    // Hz.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 24) % 2 ? 0.5f : -0.5f;
    src->clip = AudioClip::Create("tone", tone, 1, 48000);
    src->loop = true;
    src->spatialBlend = 1;
    src->Play();

    auto level = [&] {
        engine.RunFrame();  // AudioUpdate brings the voice to the object's position
        // These 20 ms are thrown away, so the change from the previous position stays out of the
        // measured block.
        audio.RenderLoopback(960);
        std::vector<float> out = audio.RenderLoopback(4800);
        double sum = 0;
        for (float v : out) sum += v * v;
        return sum;
    };
    speaker->transform()->SetPosition({0, 0, 2});
    double near = level();
    speaker->transform()->SetPosition({0, 0, 20});
    double far = level();
    // At distance 2 the gain is 1/2 and at 20 it is 1/20, a ratio of 0.1; squared for energy, that
    // gives 0.01.
    EXPECT_NEAR(far / near, 0.01, 0.002) << "energy falls with the square of the 1/d gain";

    // Disabling the source silences it at once.
    src->SetEnabled(false);
    // No frame runs between disabling and this check, so the voice must stop inside SetEnabled
    // itself.
    EXPECT_FALSE(src->isPlaying());
    engine.Shutdown();
    EXPECT_EQ(AudioSystem::Current(), nullptr);
}

TEST(GeneratedSounds, EveryClipDecodes) {
    fs::path dir = fs::path(OVERPAINT_BINARY_DIR) / "assets" / "sounds";
    if (!fs::exists(dir / "ui_success.wav")) GTEST_SKIP() << "sounds not generated (build the 'sounds' target)";
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string ext = entry.path().extension().string();
        if (ext != ".wav" && ext != ".ogg") continue;
        SCOPED_TRACE(entry.path().filename().string());
        auto clip = AudioClip::LoadFile(entry.path());
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->length(), 0.05);
        ++count;
        // The stem leaves out the extension, so a wav or an ogg matches. 32 * 60 / 124 is about
        // 15.48 seconds, and the tolerance is one sample frame.
        if (entry.path().stem() == "exit_room_124bpm") {
            // 32 beats at 124 beats a minute, to the frame.
            EXPECT_NEAR(clip->length(), 32 * 60.0 / 124.0, 1.0 / clip->frequency());
            EXPECT_EQ(clip->channels(), 2);
        }
        if (entry.path().stem().string().rfind("ui_", 0) == 0) {
            EXPECT_LE(clip->length(), 2.5) << "interface sounds are short";
            EXPECT_EQ(clip->channels(), 1);
        }
    }
    EXPECT_GE(count, 30);
}

}  // namespace
