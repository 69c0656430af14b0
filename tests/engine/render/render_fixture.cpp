// See render_fixture.h.
#include "render_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"

using namespace engine;

namespace rendertest {

// One surfaceless render system serves the whole test process, while each test gets a new Engine.
// Screen size, multisampling and the skybox outlive a test, so SetUp puts them back before a scene
// is built; the test then adds cameras, draws frames and may hand a picture to the golden
// comparison. If creating the render system fails, the null result is kept and not retried, so
// each later SetUp stops at its assertion.
RenderSystem* SharedGraphics() {
    static std::unique_ptr<RenderSystem> rs = [] {
        std::string error;
        auto r = RenderSystem::CreateSurfaceless(160, 120, &error);
        if (!r) ADD_FAILURE() << "no surfaceless GL context: " << error;
        return r;
    }();
    return rs.get();
}

void RenderTest::SetUp() {
    graphics = SharedGraphics();
    ASSERT_NE(graphics, nullptr);
    engine = std::make_unique<Engine>();
    graphics->SetScreenSize(WIDTH, HEIGHT);
    graphics->SetMultisampling(0);
    RenderSettings::skybox.reset();
}

// Also runs when SetUp stopped early; resetting an engine that was never made does nothing.
void RenderTest::TearDown() {
    engine.reset();
    RenderSettings::skybox.reset();
}

std::shared_ptr<Texture2D> RenderTest::DrawFrame() {
    graphics->Render();
    return graphics->CaptureScreen();
}

Camera* RenderTest::MakeCamera(Vector3 position, Vector3 target, Color background) {
    GameObject* go = GameObject::Create("Camera");
    go->tag = "MainCamera";
    go->transform()->SetPosition(position);
    // The position has to be set first, since the direction to the target is worked out from it.
    go->transform()->LookAt(target);
    Camera* cam = go->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = background;
    return cam;
}

Camera* RenderTest::MakeOrthoCamera(Vector3 position, float halfHeight, Color background) {
    Camera* cam = MakeCamera(position, position + Vector3{0, 0, 1}, background);
    cam->orthographic = true;
    // Half the visible height: with 2, the view is 4 units high, so 120 rows give 30 pixels per
    // unit and a point at y = 0.3 lies 9 pixels above the centre.
    cam->orthographicSize = halfHeight;
    cam->nearClipPlane = 0.01f;
    cam->farClipPlane = 100.0f;
    return cam;
}

std::shared_ptr<Texture2D> Checker(int size, int cell, Color32 a, Color32 b) {
    auto t = Texture2D::Create(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->SetPixel32(x, y, ((x / cell + y / cell) % 2) ? b : a);
    t->Apply();
    return t;
}

std::shared_ptr<Texture2D> Solid(int w, int h, Color32 c) {
    auto t = Texture2D::Create(w, h);
    t->Fill(c);
    t->Apply();
    return t;
}

void ExpectMatchesGolden(const Texture2D& image, const std::string& name, int tolerance, double maxBadFraction) {
    namespace fs = std::filesystem;
    const fs::path golden = fs::path(OVERPAINT_SOURCE_DIR) / "tests/engine/render/golden" / (name + ".png");
    const fs::path outDir = fs::path(OVERPAINT_BINARY_DIR) / "render-test-output";
    fs::create_directories(outDir);
    std::vector<uint8_t> png = image.EncodeToPNG();
    // Written before any check, so the picture is there to look at even when a check below ends
    // the function.
    std::ofstream(outDir / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

    const char* update = std::getenv("OVERPAINT_UPDATE_GOLDEN");
    // Only the exact value 1 replaces the golden image, and that run compares nothing.
    if (update && std::string(update) == "1") {
        fs::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return;
    }
    auto expected = Texture2D::LoadFromFile(golden.string());
    ASSERT_NE(expected, nullptr) << "no golden image " << golden << " (run once with OVERPAINT_UPDATE_GOLDEN=1)";
    // Equal sizes are required before the loop, which indexes both pixel lists with one counter.
    ASSERT_EQ(expected->width(), image.width()) << name;
    ASSERT_EQ(expected->height(), image.height()) << name;
    auto a = image.GetPixels32();
    auto b = expected->GetPixels32();
    size_t bad = 0;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // The channels are subtracted as ints, so 10 - 250 gives 240 and does not wrap. A pixel
        // counts by its worst channel: differences of 3, 0, 7 and 0 make 7.
        int d = std::max({std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b),
                          std::abs(a[i].a - b[i].a)});
        worst = std::max(worst, d);
        if (d > tolerance) ++bad;
    }
    // A share of bad pixels is allowed: with a limit of 0.001, a 160 × 120 picture passes with 19
    // of its 19200 pixels off and fails with 20.
    EXPECT_LE(static_cast<double>(bad) / a.size(), maxBadFraction)
        << name << ": " << bad << " of " << a.size() << " pixels differ (worst by " << worst << "); see "
        << (outDir / (name + ".png"));
}

}  // namespace rendertest
