// A fresh engine stepped by a manual clock, with the player's input (keys queued per
// frame), a loopback sound device with the talking sound, and a screen canvas holding the
// label a line is typed into. Small readers tell what the label shows: which characters are
// revealed (their quads are not transparent) and where their quads are.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/input/input_event.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_factory.h"
#include "game/settings/audio_manager.h"
#include "tests/game/player/input_fixture.h"

namespace dialoguetest {

inline std::shared_ptr<engine::AudioClip> Tone(const std::string& name) {
    std::vector<float> s(4800);
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.2f * std::sin(0.05f * static_cast<float>(i));
    return engine::AudioClip::Create(name, s, 1, 48000);
}

class DialogueFixture : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        engine::Random::InitState(5);
        engine::Resources::Clear();
        engine::Resources::Register("Sounds/ui_talk", [] { return Tone("ui_talk"); });
        engine::Resources::Register("Sounds/bell", [] { return Tone("bell"); });
        game::AudioManager::RegisterTemplate(4);
        engine::Canvas::SetScreenSize({1920, 1080});
        canvas = engine::UIFactory::CreateScreenCanvas("Dialogue");
        label = engine::UIFactory::CreateText(canvas->transform(), "Text", "", {0.5f, 0.5f}, {0, 0}, {1600, 300}, 40);
    }
    void TearDown() override {
        if (game::AudioManager* m = game::AudioManager::ExistingInstance())
            engine::Object::DestroyImmediate(m->gameObject());
        InputFixture::TearDown();
        engine::Resources::Clear();
    }

    void Step(double dt = 1.0 / 60, int frames = 1) {
        for (int i = 0; i < frames; ++i) Frame({}, dt);
    }
    // Presses and releases `key` over two frames.
    void Press(engine::Key key) {
        Frame({engine::InputEvent::KeyDown(key)});
        Frame({engine::InputEvent::KeyUp(key)});
    }
    // Steps until `done` or `limit` seconds of frames of `dt` have passed; the time taken.
    template <class Pred>
    double StepUntil(Pred done, double dt, double limit) {
        double t = 0;
        while (!done() && t < limit) {
            Step(dt);
            t += dt;
        }
        return t;
    }

    // Characters of the label whose quad is drawn (not fully transparent).
    static int RevealedCount(engine::TextLabel& l) {
        engine::TextInfo& info = l.textInfo();
        int n = 0;
        for (const auto& ci : info.characterInfo) {
            if (!ci.isVisible) continue;
            const auto& mesh = info.meshInfo[static_cast<size_t>(ci.meshIndex)];
            if (mesh.colors32[static_cast<size_t>(ci.vertexIndex)].a > 0) ++n;
        }
        return n;
    }
    static int VisibleGlyphs(engine::TextLabel& l) {
        int n = 0;
        for (const auto& ci : l.textInfo().characterInfo) n += ci.isVisible ? 1 : 0;
        return n;
    }
    // The first vertex of character `i`'s quad.
    static engine::Vector3 Corner(engine::TextLabel& l, int i) {
        engine::TextInfo& info = l.textInfo();
        const auto& ci = info.characterInfo[static_cast<size_t>(i)];
        return info.meshInfo[static_cast<size_t>(ci.meshIndex)].vertices[static_cast<size_t>(ci.vertexIndex)];
    }

    engine::AudioSystem audio{{engine::AudioSystemOptions::Device::Loopback, 48000}};
    engine::Canvas* canvas = nullptr;
    engine::TextLabel* label = nullptr;
};

}  // namespace dialoguetest
