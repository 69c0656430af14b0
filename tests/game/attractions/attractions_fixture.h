// The player fixture (a headless engine with input, physics, a floor and a manual clock of
// 0.02 s frames) with an empty splat ring at the start of each test, and walls to shoot.
#pragma once

#include "../player/player_fixture.h"
#include "game/attractions/splat_manager.h"

namespace attractionstest {

class AttractionsFixture : public playertest::PlayerFixture {
protected:
    void SetUp() override {
        game::SplatManager::ForgetAll();
        PlayerFixture::SetUp();
    }
    void TearDown() override {
        game::SplatManager::ForgetAll();
        PlayerFixture::TearDown();
    }
};

}  // namespace attractionstest
