// A headless engine with the real input system, a manual clock and InputUtil in the
// scene, for tests of bindings and touch controls. Frame(events) queues synthetic input
// and runs one frame of `dt`, so the events land in that frame exactly as platform
// events would.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "game/player/input_util.h"

namespace inputtest {

class InputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::World::Reset();
        engine::PlayerPrefs::UseInMemory();
        eng = std::make_unique<engine::Engine>();
        clock = &engine::Time::UseClock<engine::ManualClock>();
        eng->AddSystem<engine::InputSystem>();
        engine::Input::SetScreenSize(1000, 600);
        game::InputUtil::ResetAll();
        inputObject = engine::GameObject::Create("InputUtil");
        inputObject->AddComponent<game::InputUtil>();
    }
    void TearDown() override {
        eng.reset();
        engine::World::Reset();
        game::InputUtil::ResetAll();
        engine::Input::SetTouchMode(false);
        engine::Input::Reset();
    }
    // Runs one frame in which `events` happen.
    void Frame(std::initializer_list<engine::InputEvent> events = {}, double dt = 1.0 / 60) {
        for (const auto& e : events) engine::Input::Queue(e);
        clock->Advance(dt);
        eng->RunFrame();
    }

    std::unique_ptr<engine::Engine> eng;
    engine::ManualClock* clock = nullptr;
    engine::GameObject* inputObject = nullptr;
};

}  // namespace inputtest
