// A fresh engine with a manual clock, in-memory preferences and an empty resource cache
// for each test of the game frame; Step() runs frames of `dt` seconds.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "game/frame/resource_manager.h"

namespace frametest {

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerPrefs::UseInMemory();
        game::ResourceManager::ClearCache();
        engine = std::make_unique<engine::Engine>();
        clock = &engine::Time::UseClock<engine::ManualClock>();
    }
    void TearDown() override {
        engine.reset();
        game::ResourceManager::ClearCache();
    }
    void Step(double dt = 0.1, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock->Advance(dt);
            engine->RunFrame();
        }
    }
    std::unique_ptr<engine::Engine> engine;
    engine::ManualClock* clock = nullptr;
};

}  // namespace frametest
