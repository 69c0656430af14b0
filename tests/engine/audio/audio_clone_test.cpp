// Cloning sound components: one row per type, through OpenAL Soft's loopback device. A
// clone of a playing source carries its settings, plays nothing until asked, and stopping
// or destroying it leaves the template's voices alone.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "tests/engine/clone_table.h"

using namespace engine;
using clonetable::As;
using clonetable::CloneCase;

namespace {

// Builds a table of clone cases and hands each row to the shared runner. A row has one function
// that makes a component under a root object and another that compares the original with its
// clone. The fixture opens a loopback audio system first, so sources can hold voices without sound
// hardware. The source row starts its voices before the clone is made, which lets the checks tell
// copied settings from copied playback.
constexpr int RATE = 48000;

// RATE samples at RATE per second make one second of mono sound, a 440 Hz sine peaking at 0.5.
std::shared_ptr<AudioClip> Tone() {
    std::vector<float> s(RATE);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 440.0f * static_cast<float>(i) / RATE);
    return AudioClip::Create("tone", s, 1, RATE);
}

class AudioClone : public ::testing::TestWithParam<CloneCase> {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no case is judged without
        // a device.
        ASSERT_TRUE(audio.hasDevice());
        ASSERT_TRUE(audio.isLoopback());
    }
    AudioSystem audio{{AudioSystemOptions::Device::Loopback, RATE}};
};

// The rows hold only functions. Nothing is created while the table is built, which happens before
// any fixture has opened the audio system.
std::vector<CloneCase> Cases() {
    std::vector<CloneCase> rows;
    rows.push_back({"AudioSource",
                    [](GameObject& root) -> Component* {
                        auto* s = GameObject::Create("Speaker", root.transform())->AddComponent<AudioSource>();
                        s->clip = Tone();
                        s->volume = 0.4f;
                        s->pitch = 1.5f;
                        s->loop = true;
                        s->spatialBlend = 1;
                        s->minDistance = 2;
                        s->maxDistance = 30;
                        s->Play();
                        // A second voice beside the one from Play, counted separately, so both
                        // kinds are checked on the clone and on the original.
                        s->PlayOneShot(s->clip);
                        return s;
                    },
                    nullptr,
                    [](Component& o, Component& c) {
                        auto& original = As<AudioSource>(o);
                        auto& s = As<AudioSource>(c);
                        EXPECT_EQ(s.clip, original.clip);
                        // Exact float comparison works here because the settings are copied, not
                        // computed.
                        EXPECT_EQ(s.volume, 0.4f);
                        EXPECT_EQ(s.pitch, 1.5f);
                        EXPECT_TRUE(s.loop);
                        EXPECT_EQ(s.spatialBlend, 1);
                        EXPECT_EQ(s.minDistance, 2);
                        EXPECT_EQ(s.maxDistance, 30);
                        EXPECT_FALSE(s.isPlaying()) << "the template's voice is not the clone's";
                        EXPECT_EQ(s.oneShotsPlaying(), 0);
                        s.Stop();
                        // The clone is destroyed at once, not at a later frame, so the two checks
                        // after it see the original with its clone already gone. The reference s
                        // must not be used past this point.
                        Object::DestroyImmediate(s.gameObject());
                        EXPECT_TRUE(original.isPlaying());
                        EXPECT_EQ(original.oneShotsPlaying(), 1);
                    }});
    rows.push_back({"AudioListener",
                    [](GameObject& root) -> Component* {
                        return GameObject::Create("Ears", root.transform())->AddComponent<AudioListener>();
                    },
                    nullptr,
                    [](Component&, Component& c) { EXPECT_EQ(AudioListener::Active(), &c) << "the latest listener wins"; }});
    return rows;
}

TEST_P(AudioClone, SettingsComeAlongAndVoicesDoNot) { clonetable::RunCloneCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Components, AudioClone, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
