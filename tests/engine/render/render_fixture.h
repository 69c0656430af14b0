// Shared set-up for renderer tests: one EGL surfaceless render system for the whole test
// program (contexts are slow to make), a fresh engine per test, helpers to build
// scenes, and comparison against golden images kept in golden/. Setting
// OVERPAINT_UPDATE_GOLDEN=1 rewrites the golden images from what is drawn now; every
// run also leaves what it drew in <build>/render-test-output/ for a look.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"

namespace rendertest {

// The shared render system, made on first use; null when no GL context can be had.
engine::RenderSystem* SharedGraphics();

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Draws one frame of every camera and returns the screen.
    std::shared_ptr<engine::Texture2D> DrawFrame();
    // A camera at `position` looking at `target`, tagged "MainCamera".
    engine::Camera* MakeCamera(engine::Vector3 position, engine::Vector3 target, engine::Color background);
    // An orthographic camera looking along +z, showing `halfHeight` units above and below its centre.
    engine::Camera* MakeOrthoCamera(engine::Vector3 position, float halfHeight, engine::Color background);

    std::unique_ptr<engine::Engine> engine;
    engine::RenderSystem* graphics = nullptr;
    static constexpr int WIDTH = 160;
    static constexpr int HEIGHT = 120;
};

// Texture helpers.
std::shared_ptr<engine::Texture2D> Checker(int size, int cell, engine::Color32 a, engine::Color32 b);
std::shared_ptr<engine::Texture2D> Solid(int w, int h, engine::Color32 c);

// Compares with golden/<name>.png: a pixel differs when a channel is off by more than
// `tolerance`; the image matches when at most `maxBadFraction` of pixels differ.
void ExpectMatchesGolden(const engine::Texture2D& image, const std::string& name, int tolerance = 8,
                         double maxBadFraction = 0.003);

}  // namespace rendertest
