// Sound through OpenAL Soft's loopback device, which renders exactly when asked: clip
// decoding, the audio clock, scheduled starts, volume and distance roll-off.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/audio_clock.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Renders generated sound through the audio system into sample buffers, then measures loudness and
// onset in those buffers. Sine clips feed an AudioSource; the LoopbackTest fixture owns the
// AudioSystem, and its Render first updates the sources and then pulls frames. The loopback clock
// moves only as frames are rendered, so the order of the render calls in a test sets the time at
// which its next step happens. Separate tests cover file decoding, bad input, a system without a
// device and a device that runs in real time.
constexpr int RATE = 48000;

// Makes a mono clip whose first sample is exactly 0 and whose length is cut to whole frames: 0.2 s
// gives 9600. The default amplitude of 0.5 has a root mean square of about 0.35 before mixing.
std::shared_ptr<AudioClip> Sine(float seconds, float freq = 440.0f, float amp = 0.5f) {
    std::vector<float> s(static_cast<size_t>(seconds * RATE));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amp * std::sin(2.0f * std::numbers::pi_v<float> * freq * static_cast<float>(i) / RATE);
    return AudioClip::Create("sine", s, 1, RATE);
}

// Root mean square of both channels over frames [from, to).
double Rms(const std::vector<float>& st, int from, int to) {
    double sum = 0;
    for (int i = from; i < to; ++i) sum += st[2 * i] * st[2 * i] + st[2 * i + 1] * st[2 * i + 1];
    // Each frame adds two samples to the sum, hence the factor 2. The range must not be empty, or
    // this divides zero by zero.
    return std::sqrt(sum / (2.0 * (to - from)));
}

// Returns a frame index, not an index into the interleaved array, so 2400 means 0.05 s at RATE.
// Either channel may trip the threshold; a silent or empty buffer gives -1.
int FirstAudibleFrame(const std::vector<float>& st) {
    for (size_t i = 0; i < st.size() / 2; ++i)
        if (std::fabs(st[2 * i]) > 1e-4f || std::fabs(st[2 * i + 1]) > 1e-4f) return static_cast<int>(i);
    return -1;
}

class TempFile {
public:
    explicit TempFile(const char* ext) {
        std::random_device rd;
        path = fs::temp_directory_path() / ("overpaint-audio-" + std::to_string(rd()) + ext);
    }
    // The error code overload keeps the destructor from throwing when the file was never written
    // or cannot be removed.
    ~TempFile() { std::error_code ec; fs::remove(path, ec); }
    fs::path path;
};

// The rate is fixed at 22050 Hz, so a caller sets the duration by the number of values it passes.
// ASSERT_NE needs a function returning void, and it leaves only this helper, not the calling test.
void WriteSound(const fs::path& path, int format, int channels, const std::vector<float>& interleaved) {
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
    sf_close(f);
}

TEST(AudioClip, DecodesWavAndOgg) {
    // Two channels of 22050 frames make one second. The Ogg file below takes the first 11025
    // values as mono, which is half a second.
    std::vector<float> stereo(2 * 22050);
    for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = 0.25f * std::sin(static_cast<float>(i) * 0.05f);
    TempFile wav(".wav"), ogg(".ogg");
    WriteSound(wav.path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, stereo);
    WriteSound(ogg.path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, std::vector<float>(stereo.begin(), stereo.begin() + 11025));

    auto a = AudioClip::LoadFile(wav.path);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->channels(), 2);
    EXPECT_EQ(a->frequency(), 22050);
    EXPECT_EQ(a->samples(), 22050);
    EXPECT_NEAR(a->length(), 1.0, 1e-9);
    EXPECT_EQ(a->name, wav.path.stem().string());

    auto b = AudioClip::LoadFile(ogg.path);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->channels(), 1);
    EXPECT_NEAR(b->length(), 0.5, 0.01);
}

TEST(AudioClip, UndecodableInputLogsAnErrorAndGivesNoClip) {
    LogCapture log;
    std::vector<uint8_t> garbage(3000);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    EXPECT_FALSE(AudioClip::Decode(garbage, "Sounds/garbage"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Sounds/garbage"));
    EXPECT_FALSE(AudioClip::Decode({}, "Sounds/empty"));
    EXPECT_FALSE(AudioClip::LoadFile("/nonexistent/overpaint/none.ogg"));
    // A RIFF header that promises a WAV and then stops.
    const char truncated[] = "RIFF\x24\x00\x00\x00WAVEfmt ";
    // Taking 1 off sizeof drops the literal's terminating zero, so the input ends right after the
    // "fmt " tag. The size field promises 0x24 = 36 bytes, but only 8 follow it.
    EXPECT_FALSE(AudioClip::Decode({reinterpret_cast<const uint8_t*>(truncated), sizeof truncated - 1}, "Sounds/cut"));
    // One error for each rejected input: garbage, empty, missing file and truncated header.
    EXPECT_EQ(log.Count(LogLevel::Error), 4u);

    // Playing an absent clip is a silent no-op.
    AudioSystem audio({AudioSystemOptions::Device::Loopback, RATE});
    GameObject* go = GameObject::Create("speaker");
    auto* src = go->AddComponent<AudioSource>();
    src->PlayOneShot(nullptr);
    src->Play();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(FirstAudibleFrame(audio.RenderLoopback(480)), -1);
    Object::DestroyImmediate(go);
}

// The AudioSystem is a member, so it exists before SetUp creates the sources and is destroyed only
// after TearDown has removed them. GoogleTest builds a new fixture for each test, which is why the
// clock starts at 0 every time.
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // pointers without checking them.
        ASSERT_TRUE(audio.hasDevice());
        ASSERT_TRUE(audio.isLoopback());
        listenerObject = GameObject::Create("camera");
        listenerObject->AddComponent<AudioListener>();
        speaker = GameObject::Create("speaker");
        source = speaker->AddComponent<AudioSource>();
    }
    void TearDown() override {
        Object::DestroyImmediate(speaker);
        Object::DestroyImmediate(listenerObject);
    }
    // Renders `seconds` after bringing every source in step.
    std::vector<float> Render(double seconds) {
        audio.AudioUpdate();
        // The result is interleaved stereo: Render(0.1) gives 4800 frames, or 9600 floats.
        return audio.RenderLoopback(static_cast<int>(seconds * RATE));
    }

    AudioSystem audio{{AudioSystemOptions::Device::Loopback, RATE}};
    GameObject* listenerObject = nullptr;
    GameObject* speaker = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(LoopbackTest, ClockCountsRenderedAudio) {
    EXPECT_EQ(audio.dspTime(), 0.0);
    audio.RenderLoopback(4800);
    EXPECT_DOUBLE_EQ(audio.dspTime(), 0.1);
    audio.RenderLoopback(24000);
    // 4800 + 24000 = 28800 frames, and 28800 / 48000 = 0.6 s. The static accessor and AudioClock
    // must both report what the instance does.
    EXPECT_DOUBLE_EQ(AudioSystem::CurrentDspTime(), 0.6);
    EXPECT_DOUBLE_EQ(AudioClock::DspTime(), 0.6) << "the engine's audio clock reads this system";
    audio.AudioUpdate();  // updating does not move the clock
    EXPECT_DOUBLE_EQ(audio.dspTime(), 0.6);
}

TEST_F(LoopbackTest, ScheduledPlayStartsOnItsFrame) {
    source->clip = Sine(0.2f);
    // The clock still reads 0, so 0.05 s falls on frame 0.05 * 48000 = 2400 of the next render.
    source->PlayScheduled(0.05);
    EXPECT_TRUE(source->isPlaying()) << "waiting counts as playing";
    std::vector<float> out = Render(0.1);
    int first = FirstAudibleFrame(out);
    // The sine starts at 0, so its first audible sample is a frame or two in.
    EXPECT_GE(first, 2400);
    EXPECT_LE(first, 2402);
    EXPECT_TRUE(source->isPlaying());
    // The clip ends at 0.05 + 0.2 = 0.25 s, and this render carries the clock from 0.1 to 0.3 s.
    Render(0.2);
    EXPECT_FALSE(source->isPlaying());

    // A start on an exact frame boundary, inside a block, is not pushed to the block's end.
    source->clip = Sine(0.05f, 440.0f);
    // The start is relative to the present clock, so it lies 480 frames into the next render,
    // whatever was rendered before.
    source->PlayScheduled(audio.dspTime() + 0.01);
    std::vector<float> next = Render(0.1);
    first = FirstAudibleFrame(next);
    EXPECT_GE(first, 480);
    EXPECT_LE(first, 482);
}

TEST_F(LoopbackTest, VolumeScalesLinearlyAndOneShotsOverlap) {
    auto clip = Sine(0.5f);
    source->clip = clip;
    source->Play();
    // A 0.1 s window holds 44 whole periods of 440 Hz, so the measured level does not depend on
    // the phase at which the window begins.
    double full = Rms(Render(0.1), 0, 4800);
    // Stops the test here if the output is almost silent, since the ratios below divide by this
    // level.
    ASSERT_GT(full, 0.05);
    source->volume = 0.5f;
    Render(0.02);  // the mixer ramps gain changes
    double half = Rms(Render(0.1), 0, 4800);
    EXPECT_NEAR(half / full, 0.5, 0.01);
    // Silences the main voice, so that the next measurement hears the one-shots alone.
    source->Stop();
    EXPECT_FALSE(source->isPlaying());

    source->volume = 1.0f;
    source->PlayOneShot(clip, 0.5f);
    source->PlayOneShot(clip, 0.5f);
    EXPECT_EQ(source->oneShotsPlaying(), 2);
    EXPECT_FALSE(source->isPlaying()) << "one-shots are not the main voice";
    double both = Rms(Render(0.1), 0, 4800);
    EXPECT_NEAR(both / full, 1.0, 0.02) << "two in-phase halves add up";
    // With the 0.1 s above this makes 0.6 s, longer than the 0.5 s clip. The update that follows
    // comes before the count is read.
    Render(0.5);
    audio.AudioUpdate();
    EXPECT_EQ(source->oneShotsPlaying(), 0);
}

TEST_F(LoopbackTest, DisabledSourceDoesNotPlay) {
    source->clip = Sine(0.2f);
    source->SetEnabled(false);
    LogCapture log;
    source->Play();
    source->PlayOneShot(source->clip);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->oneShotsPlaying(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "disabled audio source"));
    // Enabling with playOnAwake starts it.
    source->playOnAwake = true;
    source->SetEnabled(true);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(LoopbackTest, PositionalSourcesRollOffLogarithmicallyUpToMaxDistance) {
    source->clip = Sine(2.0f);
    source->loop = true;
    source->spatialBlend = 1.0f;
    source->minDistance = 1.0f;
    source->maxDistance = 8.0f;
    // Moves the speaker along one axis only, so the levels differ by distance and not by
    // direction. The listener must stay where SetUp put it.
    auto levelAt = [&](float z) {
        speaker->transform()->SetPosition({0, 0, z});
        Render(0.02);  // let the mixer's gain ramp settle
        return Rms(Render(0.1), 0, 4800);
    };
    source->Play();
    double atOne = levelAt(1.0f), atHalf = levelAt(0.5f), atFour = levelAt(4.0f);
    double atEight = levelAt(8.0f), atSixteen = levelAt(16.0f);
    EXPECT_NEAR(atHalf / atOne, 1.0, 0.02) << "full volume within minDistance";
    // The gain is minDistance divided by the distance, with the distance held between minDistance
    // and maxDistance: 1/4 at 4, 1/8 at 8 and still 1/8 at 16.
    EXPECT_NEAR(atFour / atOne, 0.25, 0.01);
    EXPECT_NEAR(atEight / atOne, 0.125, 0.01);
    EXPECT_NEAR(atSixteen / atEight, 1.0, 0.02) << "no further fall beyond maxDistance";

    struct Case { float distance, gain; };
    // Checks the same curve without the mixer. Distance 0 counts as minDistance and gives 1, and
    // 100 counts as 8 and gives 0.125.
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{2, 0.5f}, Case{5, 0.2f}, Case{8, 0.125f}, Case{100, 0.125f}})
        EXPECT_FLOAT_EQ(source->RolloffGain(c.distance), c.gain) << c.distance;
    source->spatialBlend = 0;
    EXPECT_FLOAT_EQ(source->RolloffGain(100), 1.0f);
    double flat = levelAt(100.0f);
    EXPECT_NEAR(flat / atOne, 1.0, 0.05) << "an unpositioned source is heard alike everywhere";
}

TEST(AudioSystem, WithoutADeviceEverythingIsSilentlyAccepted) {
    AudioSystem audio({AudioSystemOptions::Device::None});
    EXPECT_FALSE(audio.hasDevice());
    GameObject* go = GameObject::Create("speaker");
    auto* src = go->AddComponent<AudioSource>();
    src->clip = Sine(0.1f);
    src->Play();
    src->PlayOneShot(src->clip);
    src->PlayScheduled(1.0);
    audio.AudioUpdate();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(audio.dspTime(), 0.0);
    // Without a device the result is an empty buffer, not a buffer of zeros.
    EXPECT_TRUE(audio.RenderLoopback(100).empty());
    Object::DestroyImmediate(go);
}

TEST(AudioSystem, NullOutputDeviceOpensAndItsClockRuns) {
    // ALSOFT_DRIVERS=null is set for the tests: a real device that renders in real time.
    AudioSystem audio;
    if (!audio.hasDevice()) GTEST_SKIP() << "no OpenAL output";
    double t0 = audio.dspTime();
    EXPECT_GE(t0, 0.0);
    GameObject* go = GameObject::Create("speaker");
    auto* src = go->AddComponent<AudioSource>();
    src->clip = Sine(0.05f);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    // Shuts down while the source still exists: the source must then report that it is not
    // playing, and the engine's audio clock must lose its provider.
    audio.Shutdown();
    EXPECT_FALSE(src->isPlaying()) << "voices are gone with the device";
    EXPECT_FALSE(AudioClock::HasProvider());
    Object::DestroyImmediate(go);
}

}  // namespace
