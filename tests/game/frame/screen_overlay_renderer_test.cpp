// The full-screen overlays draw over the world and the interface.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "game/frame/screen_overlay.h"
#include "game/frame/screen_overlay_renderer.h"

// Renders a white camera background into an off-screen surface of 64 by 48 pixels and reads pixels
// back while one overlay goes from half-transparent black to opaque red to disabled. Each change
// needs a new Render() before the capture shows it.
TEST(ScreenOverlayRenderer, EnabledOverlaysCoverTheScreenInTheirColour) {
    std::string error;
    auto graphics = engine::RenderSystem::CreateSurfaceless(64, 48, &error);
    ASSERT_NE(graphics, nullptr) << error;
    engine::Engine e;
    game::ScreenOverlayRenderer::Install();
    auto* cam = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    cam->clearFlags = engine::CameraClearFlags::SolidColor;
    cam->backgroundColor = engine::Color(1, 1, 1, 1);
    auto* overlay = engine::GameObject::Create("Fade")->AddComponent<game::ScreenOverlay>(engine::Color(0, 0, 0, 0.5f));
    graphics->Render();
    engine::Color32 half = graphics->CaptureScreen()->GetPixel32(10, 10);
    // Half-transparent black over white leaves 255 * 0.5 = 127.5; the tolerance of 3 absorbs
    // rounding.
    EXPECT_NEAR(half.r, 128, 3);
    overlay->SetColor(engine::Color(1, 0, 0, 1));
    graphics->Render();
    // Pixel (63, 47) is the last in both directions, so the overlay must reach the corner.
    EXPECT_EQ(graphics->CaptureScreen()->GetPixel32(63, 47), engine::Color32(255, 0, 0, 255));
    overlay->SetEnabled(false);
    graphics->Render();
    EXPECT_EQ(graphics->CaptureScreen()->GetPixel32(0, 0), engine::Color32(255, 255, 255, 255));
}
