// Shared set-up for renderer tests (the engine's and the game's shaders): one EGL
// surfaceless render system for the whole test program (contexts are slow to make), a
// fresh engine per test, helpers to build scenes, and comparison against golden images
// kept in a golden/ folder beside the tests. Header only, so each test program that draws
// can use it without a library of its own. Setting
// OVERPAINT_UPDATE_GOLDEN=1 rewrites the golden images from what is drawn now; every
// run also leaves what it drew in <build>/render-test-output/ for a look.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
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

// Writes `image` as <build>/<folder>/<name>.png, for looking at what a test drew.
void SaveOutputPng(const engine::Texture2D& image, const std::string& folder, const std::string& name);

// Compares with golden/<name>.png: a pixel differs when a channel is off by more than
// `tolerance`; the image matches when at most `maxBadFraction` of pixels differ.
// goldenDir is relative to the source tree.
void ExpectMatchesGolden(const engine::Texture2D& image, const std::string& name, int tolerance = 8,
                         double maxBadFraction = 0.003, const std::string& goldenDir = "tests/engine/render/golden");

// ---- definitions ----

inline engine::RenderSystem* SharedGraphics() {
    static std::unique_ptr<engine::RenderSystem> rs = [] {
        std::string error;
        auto r = engine::RenderSystem::CreateSurfaceless(160, 120, &error);
        if (!r) ADD_FAILURE() << "no surfaceless GL context: " << error;
        return r;
    }();
    return rs.get();
}

inline void RenderTest::SetUp() {
    graphics = SharedGraphics();
    ASSERT_NE(graphics, nullptr);
    engine = std::make_unique<engine::Engine>();
    graphics->SetScreenSize(WIDTH, HEIGHT);
    graphics->SetMultisampling(0);
    engine::RenderSettings::skybox.reset();
}

inline void RenderTest::TearDown() {
    engine.reset();
    engine::RenderSettings::skybox.reset();
}

inline std::shared_ptr<engine::Texture2D> RenderTest::DrawFrame() {
    graphics->Render();
    return graphics->CaptureScreen();
}

inline engine::Camera* RenderTest::MakeCamera(engine::Vector3 position, engine::Vector3 target, engine::Color background) {
    engine::GameObject* go = engine::GameObject::Create("Camera");
    go->tag = "MainCamera";
    go->transform()->SetPosition(position);
    go->transform()->LookAt(target);
    engine::Camera* cam = go->AddComponent<engine::Camera>();
    cam->clearFlags = engine::CameraClearFlags::SolidColor;
    cam->backgroundColor = background;
    return cam;
}

inline engine::Camera* RenderTest::MakeOrthoCamera(engine::Vector3 position, float halfHeight, engine::Color background) {
    engine::Camera* cam = MakeCamera(position, position + engine::Vector3{0, 0, 1}, background);
    cam->orthographic = true;
    cam->orthographicSize = halfHeight;
    cam->nearClipPlane = 0.01f;
    cam->farClipPlane = 100.0f;
    return cam;
}

inline std::shared_ptr<engine::Texture2D> Checker(int size, int cell, engine::Color32 a, engine::Color32 b) {
    auto t = engine::Texture2D::Create(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->SetPixel32(x, y, ((x / cell + y / cell) % 2) ? b : a);
    t->Apply();
    return t;
}

inline std::shared_ptr<engine::Texture2D> Solid(int w, int h, engine::Color32 c) {
    auto t = engine::Texture2D::Create(w, h);
    t->Fill(c);
    t->Apply();
    return t;
}

inline void SaveOutputPng(const engine::Texture2D& image, const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path outDir = fs::path(OVERPAINT_BINARY_DIR) / folder;
    fs::create_directories(outDir);
    std::vector<uint8_t> png = image.EncodeToPNG();
    std::ofstream(outDir / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

inline void ExpectMatchesGolden(const engine::Texture2D& image, const std::string& name, int tolerance,
                                double maxBadFraction, const std::string& goldenDir) {
    namespace fs = std::filesystem;
    const fs::path golden = fs::path(OVERPAINT_SOURCE_DIR) / goldenDir / (name + ".png");
    SaveOutputPng(image, "render-test-output", name);
    std::vector<uint8_t> png = image.EncodeToPNG();

    const char* update = std::getenv("OVERPAINT_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        fs::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return;
    }
    auto expected = engine::Texture2D::LoadFromFile(golden.string());
    ASSERT_NE(expected, nullptr) << "no golden image " << golden << " (run once with OVERPAINT_UPDATE_GOLDEN=1)";
    ASSERT_EQ(expected->width(), image.width()) << name;
    ASSERT_EQ(expected->height(), image.height()) << name;
    auto a = image.GetPixels32();
    auto b = expected->GetPixels32();
    size_t bad = 0;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int d = std::max({std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b),
                          std::abs(a[i].a - b[i].a)});
        worst = std::max(worst, d);
        if (d > tolerance) ++bad;
    }
    EXPECT_LE(static_cast<double>(bad) / a.size(), maxBadFraction)
        << name << ": " << bad << " of " << a.size() << " pixels differ (worst by " << worst << "); see "
        << (fs::path(OVERPAINT_BINARY_DIR) / "render-test-output" / (name + ".png"));
}

}  // namespace rendertest
