// A headless engine with input, physics, InputUtil and a manual clock of 0.02 s frames
// (one physics step each), a floor, and the walking player built as scenes build it.
// Frame(events) queues synthetic input for one frame; Press(key) is a tap of one frame.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "game/player/input_util.h"
#include "game/player/player_builder.h"
#include "game/settings/settings_manager.h"
#include "input_fixture.h"

namespace playertest {

// A silent stand-in clip.
inline std::shared_ptr<engine::AudioClip> Clip() {
    return std::make_shared<engine::AudioClip>("test", std::vector<int16_t>{0}, 1, 44100);
}

// Records what the character would have played.
class RecordingSounds : public engine::Clonable<RecordingSounds, game::FPSSounds> {
public:
    std::vector<std::string>* log = nullptr;

protected:
    void Play(const std::shared_ptr<engine::AudioClip>& clip, float volume) override {
        (void)volume;
        if (!log) return;
        if (clip == m_JumpSound) log->push_back("jump");
        else if (clip == m_LandSound) log->push_back("land");
        else if (clip == m_SlideSound) log->push_back("slide");
        else log->push_back("step");
    }
};

// The input fixture's engine, with physics, a floor and a player on it.
class PlayerFixture : public inputtest::InputFixture {
protected:
    static constexpr double DT = 0.02;

    void SetUp() override {
        engine::Physics::ResetSettings();
        engine::Random::InitState(7);
        InputFixture::SetUp();
        eng->AddSystem<engine::PhysicsSystem>();
        Box({0, -0.5f, 0}, {60, 1, 60}, "Floor");
    }

    game::Player* MakePlayer(engine::Vector3 pos, float yaw = 0) {
        auto* soundsHost = engine::GameObject::Create("Sounds");
        sounds = soundsHost->AddComponent<RecordingSounds>();
        sounds->log = &played;
        sounds->m_JumpSound = Clip();
        sounds->m_LandSound = Clip();
        sounds->m_SlideSound = Clip();
        game::PlayerBuildOptions o;
        o.position = pos;
        o.yawDegrees = yaw;
        o.sounds = sounds;
        player = game::PlayerBuilder::Build(engine::SceneManager::GetActiveScene(), o);
        fpc = player->firstPersonController.Get();
        return player;
    }

    static engine::GameObject* Box(engine::Vector3 pos, engine::Vector3 size, const char* name = "Box") {
        auto* go = engine::GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->AddComponent<engine::BoxCollider>()->SetSize(size);
        return go;
    }

    void Frame(std::initializer_list<engine::InputEvent> events = {}) {
        for (const auto& e : events) engine::Input::Queue(e);
        clock->Advance(DT);
        eng->RunFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Key down in one frame, up in the next.
    void Press(engine::Key key) {
        Frame({engine::InputEvent::KeyDown(key)});
        Frame({engine::InputEvent::KeyUp(key)});
    }
    void Hold(engine::Key key) { Frame({engine::InputEvent::KeyDown(key)}); }
    void Release(engine::Key key) { Frame({engine::InputEvent::KeyUp(key)}); }

    engine::Vector3 Pos() const { return player->t->position(); }
    bool Grounded() const { return player->GetComponent<engine::CharacterController>()->isGrounded(); }
    // Frames until the player stands (at most `limit`).
    void Settle(int limit = 200) {
        for (int i = 0; i < limit && !(Grounded() && i > 2); ++i) Frame();
    }

    game::Player* player = nullptr;
    game::FirstPersonController* fpc = nullptr;
    RecordingSounds* sounds = nullptr;
    std::vector<std::string> played;
};

}  // namespace playertest
