// The render system as the program uses it: SDL's offscreen driver with a real window
// context, the screenshot written after the last frame, the null renderer that draws
// nothing but keeps components working, settings reaching the next frame, and a
// renderer's own material instance.
#include "tests/support/render_fixture.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

using namespace engine;
using rendertest::RenderTest;

// The engine lives in the inner block, and the image is loaded after that block has ended, so the
// final checks judge the file on disk and nothing still held in memory.
TEST(RenderSystemTest, OffscreenWindowDrawsAndWritesTheLastFrameAtShutdown) {
    const std::string path = std::string(OVERPAINT_BINARY_DIR) + "/render-test-output/offscreen_window.png";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // An image left by an earlier run would let the load at the end pass even if this run wrote
    // nothing.
    std::filesystem::remove(path);
    {
        Engine eng;
        GraphicsSettings settings;
        settings.headless = true;
        settings.width = 96;
        settings.height = 64;
        settings.msaaSamples = 4;
        std::string error;
        auto rs = RenderSystem::CreateWindowed(settings, &error);
        ASSERT_NE(rs, nullptr) << error;
        EXPECT_NE(rs->context()->window(), nullptr);
        rs->ScreenshotAtExit(path);
        // The engine takes ownership and `rs` is null after the move, so later calls go through
        // the reference that AddSystem returns.
        RenderSystem& render = static_cast<RenderSystem&>(eng.AddSystem(std::move(rs)));
        GameObject* go = GameObject::Create("Camera");
        Camera* cam = go->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color(0, 1, 0, 1);
        eng.RunFrame();
        EXPECT_EQ(render.screenSize(), Vector2Int(96, 64));
        // Resizing the window resizes the screen at the next frame.
        render.SetScreenSize(120, 80);
        eng.RunFrame();
        EXPECT_EQ(render.screenSize(), Vector2Int(120, 80));
        // The screenshot shows the last frame, so the size goes back to 96 by 64 before the final
        // run; left at 120 by 80, the width and height checks on the file would fail.
        render.SetScreenSize(96, 64);
        eng.Run(2);
        EXPECT_TRUE(render.exitScreenshotWritten());
    }
    // The shared surfaceless context is made current again for the tests that follow.
    rendertest::SharedGraphics()->context()->MakeCurrent();
    auto shot = Texture2D::LoadFromFile(path);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width(), 96);
    EXPECT_EQ(shot->height(), 64);
    // The scene holds a camera and nothing to draw, so any pixel shows the clear colour: (0, 1, 0,
    // 1) becomes bytes (0, 255, 0, 255).
    EXPECT_EQ(shot->GetPixel32(50, 30), Color32(0, 255, 0, 255));
}

TEST(RenderSystemTest, NullRendererKeepsComponentsWorkingAndDrawsNothing) {
    LogCapture log;
    Engine eng;
    auto rs = RenderSystem::CreateNull(320, 200);
    // The raw pointer stays usable after the move below, because the engine then owns the system
    // and outlives the last use of `raw`.
    RenderSystem* raw = rs.get();
    EXPECT_FALSE(raw->hasGraphics());
    eng.AddSystem(std::move(rs));
    EXPECT_EQ(Screen::width(), 320);
    GameObject* go = GameObject::Create("Camera");
    Camera* cam = go->AddComponent<Camera>();
    // With no target texture set yet, the camera takes its pixel width from the null renderer's
    // 320 by 200 screen.
    EXPECT_EQ(cam->pixelWidth(), 320);
    auto rt = RenderTexture::Create(8, 8);
    cam->targetTexture = rt;
    cam->Render();  // must not fail whatever the graphics
    // Reading back still yields a texture object; its pixels are not checked, since nothing was
    // drawn into it.
    EXPECT_NE(rt->ReadToTexture2D(), nullptr);
    // The request must end in a logged error and not in a file. The log is searched after two
    // frames, so the message may come from the request itself or from a frame.
    raw->RequestScreenshot("/nonexistent/never.png");
    eng.Run(2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No screenshot without graphics"));
    rendertest::SharedGraphics()->context()->MakeCurrent();
}

// The frame pacer learns the display's timing from the render system: a window reports
// its swap interval as the driver has it, a renderer with no window reports nothing.
TEST(RenderSystemTest, OnlyAWindowReportsDisplayTimingAndTheCapReachesTheEngine) {
    {
        Engine eng;
        GraphicsSettings settings;
        settings.headless = true;
        settings.width = 64;
        settings.height = 64;
        std::string error;
        auto rs = RenderSystem::CreateWindowed(settings, &error);
        ASSERT_NE(rs, nullptr) << error;
        RenderSystem& render = static_cast<RenderSystem&>(eng.AddSystem(std::move(rs)));
        render.SetVSync(false);
        eng.RunFrame();
        DisplayTiming timing;
        // Set to the opposite of what is expected, so that reading false afterwards proves
        // GetDisplayTiming filled the field in.
        timing.vsyncRequested = true;
        ASSERT_TRUE(render.GetDisplayTiming(timing));
        EXPECT_FALSE(timing.vsyncRequested);
        // Zero passes, so a display that gives no refresh rate is accepted.
        EXPECT_GE(timing.refreshRate, 0);

        QualitySettings::SetFrameRateCap(30);
        EXPECT_EQ(QualitySettings::frameRateCap(), 30);
        EXPECT_DOUBLE_EQ(eng.frameRateCap(), 30);
    }
    rendertest::SharedGraphics()->context()->MakeCurrent();
    Engine eng;
    auto rs = RenderSystem::CreateNull(32, 32);
    DisplayTiming timing;
    // This system was never added to the engine; the question is put to it directly, and `timing`
    // is not read because the call returns false.
    EXPECT_FALSE(rs->GetDisplayTiming(timing));
    EXPECT_FALSE(rendertest::SharedGraphics()->GetDisplayTiming(timing));
}

// The settings are static and outlive the test, which is why anti-aliasing goes back to 0 at the
// end. The frame is drawn while 4 is set, and a plain red background must come through unchanged.
TEST_F(RenderTest, QualitySettingsReachTheRenderSystem) {
    QualitySettings::SetAntiAliasing(4);
    EXPECT_EQ(QualitySettings::antiAliasing(), 4);
    QualitySettings::SetVSyncCount(0);
    EXPECT_EQ(QualitySettings::vSyncCount(), 0);
    MakeCamera({0, 0, -5}, {0, 0, 0}, Color::Red());
    EXPECT_EQ(DrawFrame()->GetPixel32(5, 5), Color32(255, 0, 0, 255));
    QualitySettings::SetAntiAliasing(0);
    EXPECT_EQ(QualitySettings::antiAliasing(), 0);
}

TEST_F(RenderTest, MaterialInstanceChangesOnlyItsRenderer) {
    auto shared = Material::Create("Unlit/Texture");
    shared->SetColor(Color::Blue());
    auto make = [&](float x) {
        GameObject* go = GameObject::Create("Quad");
        go->transform()->SetPosition({x, 0, 0});
        go->AddComponent<MeshFilter>()->mesh = Mesh::Quad();
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(shared);
        return r;
    };
    MeshRenderer* left = make(-1);
    make(1);
    // Asking for material() gives this renderer its own copy, so afterwards sharedMaterial() no
    // longer returns `shared` and the blue original keeps its colour for the other quad.
    left->material()->SetColor(Color::Red());
    EXPECT_NE(left->sharedMaterial(), shared);
    EXPECT_EQ(shared->color(), Color::Blue());
    MakeOrthoCamera({0, 0, -5}, 1.5f, Color::Black());
    auto shot = DrawFrame();
    // The view shows 1.5 units above the centre in 60 pixels, or 40 pixels per unit. The quads at
    // x = -1 and x = 1 are therefore centred 40 pixels either side of column 80, on row 60.
    EXPECT_EQ(shot->GetPixel32(80 - 40, 60), Color32(255, 0, 0, 255));
    EXPECT_EQ(shot->GetPixel32(80 + 40, 60), Color32(0, 0, 255, 255));
}

TEST(RenderSystemTest, AWindowTakesOnlySizesItsDisplayOffers) {
    {
        Engine eng;
        GraphicsSettings settings;
        settings.headless = true;
        settings.width = 96;
        settings.height = 64;
        std::string error;
        auto rs = RenderSystem::CreateWindowed(settings, &error);
        ASSERT_NE(rs, nullptr) << error;
        eng.AddSystem(std::move(rs));
        eng.RunFrame();
        EXPECT_EQ(Screen::windowMode(), WindowMode::Windowed);
        const std::vector<DisplayMode> modes = Screen::resolutions();
        EXPECT_EQ(Screen::currentResolution().width, 96);
        for (const DisplayMode& m : modes) EXPECT_TRUE(m.width > 0 && m.height > 0);
        // The video driver may list no modes at all; then the refusal of a zero width below is the
        // part that still runs.
        if (!modes.empty()) {
            // No display lists a size this odd.
            std::string why;
            EXPECT_FALSE(Screen::TrySetResolution(97, 65, &why));
            EXPECT_FALSE(why.empty());
            // A frame is run after the refusal to show that no size change was left pending.
            eng.RunFrame();
            EXPECT_EQ(Screen::currentResolution().width, 96) << "the previous size stays";
            EXPECT_EQ(Screen::currentResolution().height, 64);
            const DisplayMode offered = modes.back();
            EXPECT_TRUE(Screen::TrySetResolution(offered.width, offered.height, &why)) << why;
            // No frame is run in between: the new size has to be reported as soon as the call
            // succeeds.
            EXPECT_EQ(Screen::currentResolution().width, offered.width);
        }
        std::string why;
        EXPECT_FALSE(Screen::TrySetResolution(0, 64, &why));
    }
    rendertest::SharedGraphics()->context()->MakeCurrent();
}
