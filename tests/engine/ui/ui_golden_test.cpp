// Golden images drawn through headless GL (EGL surfaceless on Mesa): rich text in English
// and Japanese with colour and size tags, and a panel with every control. Setting
// OVERPAINT_UPDATE_GOLDEN=1 rewrites golden/ from what is drawn now; every run leaves its
// images in <build>/ui-test-output/ to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_showcase.h"
#include "engine/ui/ui_style.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Draws canvases and a small 3D scene offscreen, then checks the captured pixels. One surfaceless
// render system is created on first use and shared by the tests, while each test gets its own
// engine, clock and camera. A test builds its canvas, Draw sizes the screen, runs one engine
// frame, renders and captures, and the image is either compared with a stored PNG or sampled at
// chosen pixels. If the context cannot be made, the null result is kept too, and each later SetUp
// stops on it.
RenderSystem* Graphics() {
    static std::unique_ptr<RenderSystem> rs = [] {
        std::string error;
        auto r = RenderSystem::CreateSurfaceless(960, 540, &error);
        if (!r) ADD_FAILURE() << "no surfaceless GL context: " << error;
        return r;
    }();
    return rs.get();
}

// Encodes the image once and writes it to the output folder before any check, so a failing
// comparison still leaves a picture. The ASSERT lines return from this function only, not from the
// calling test, so callers make it their last step.
void CompareWithGolden(const Texture2D& image, const std::string& name) {
    const fs::path golden = fs::path(OVERPAINT_SOURCE_DIR) / "tests/engine/ui/golden" / (name + ".png");
    const fs::path out = fs::path(OVERPAINT_BINARY_DIR) / "ui-test-output";
    // An ofstream does not create missing folders, so the folder must exist before the first
    // write.
    fs::create_directories(out);
    std::vector<uint8_t> png = image.EncodeToPNG();
    auto write = [&](const fs::path& p) {
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    };
    write(out / (name + ".png"));
    // Only the exact value 1 rewrites the golden image; other values still compare. An updating
    // run returns early and compares nothing.
    if (const char* u = std::getenv("OVERPAINT_UPDATE_GOLDEN"); u && std::string(u) == "1") {
        fs::create_directories(golden.parent_path());
        write(golden);
        return;
    }
    auto expected = Texture2D::LoadFromFile(golden.string());
    ASSERT_NE(expected, nullptr) << "no golden image " << golden << " (run with OVERPAINT_UPDATE_GOLDEN=1)";
    // Equal sizes are required before the loop below, which uses one index for both pixel arrays.
    ASSERT_EQ(expected->width(), image.width());
    ASSERT_EQ(expected->height(), image.height());
    auto a = image.GetPixels32();
    auto b = expected->GetPixels32();
    size_t bad = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // The largest of the red, green and blue differences decides, and alpha is not compared. A
        // channel off by 12 still passes; 13 makes the pixel count as bad.
        int d = std::max({std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b)});
        if (d > 12) ++bad;
    }
    // Up to 0.3% of the pixels may be bad, which leaves room for small differences in edge
    // smoothing. For a 960 × 440 image of 422,400 pixels that is 1267.
    EXPECT_LE(static_cast<double>(bad) / a.size(), 0.003) << name << ": " << bad << " pixels differ; see " << out / (name + ".png");
}

class UIGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        graphics = Graphics();
        // A failed assertion here skips the test body, but TearDown still runs; resetting the
        // empty engine pointer is harmless.
        ASSERT_NE(graphics, nullptr);
        engine = std::make_unique<Engine>();
        // A hand-driven clock keeps the frame independent of how fast the machine runs.
        Time::UseClock<ManualClock>();
        graphics->SetMultisampling(0);
        UIRenderer::Install();
        GameObject* cam = GameObject::Create("Camera");
        // The tag is how Camera::main() finds this camera in the world canvas test.
        cam->tag = "MainCamera";
        Camera* c = cam->AddComponent<Camera>();
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = Color(0.80f, 0.80f, 0.80f, 1);
    }
    void TearDown() override { engine.reset(); }
    std::shared_ptr<Texture2D> Draw(int w, int h) {
        // The size is set before the frame runs so that layout already uses it. Rendering follows
        // the frame, and the capture reads what was just rendered.
        graphics->SetScreenSize(w, h);
        engine->RunFrame();
        graphics->Render();
        return graphics->CaptureScreen();
    }
    RenderSystem* graphics = nullptr;
    std::unique_ptr<Engine> engine;
};

}  // namespace

TEST_F(UIGoldenTest, RichTextInEnglishAndJapanese) {
    Canvas* canvas = UIFactory::CreateScreenCanvas("Canvas");
    // The reference equals the size given to Draw, so one canvas unit is one pixel and the golden
    // image shows the layout unscaled.
    canvas->gameObject()->GetComponent<CanvasScaler>()->referenceResolution = {960, 440};
    UIShowcase::BuildTextSamples(canvas->transform(), {0.5f, 0.5f}, {0, 0});
    auto image = Draw(960, 440);
    ASSERT_NE(image, nullptr);
    CompareWithGolden(*image, "rich_text");
}

TEST_F(UIGoldenTest, PanelWithEveryControl) {
    Canvas* canvas = UIFactory::CreateScreenCanvas("Canvas");
    canvas->gameObject()->GetComponent<CanvasScaler>()->referenceResolution = {960, 1000};
    UIShowcase::BuildControlPanel(canvas->transform(), {0.5f, 0.5f}, {0, 0});
    auto image = Draw(960, 1000);
    ASSERT_NE(image, nullptr);
    CompareWithGolden(*image, "control_panel");
}

// A world canvas draws with depth among the 3D objects: a block in front of it hides it.
TEST_F(UIGoldenTest, WorldCanvasIsHiddenByNearerObjects) {
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    cam->transform()->SetPosition({0, 0, -5});
    // A sign 2 × 1 m, 5 m ahead, in accent orange.
    Canvas* sign = UIFactory::CreateWorldCanvas("Sign", {200, 100}, 0.01f);
    sign->transform()->SetPosition({0, 0, 0});
    Image* body = UIFactory::CreatePanel(sign->transform(), "Board", {0.5f, 0.5f}, {0, 0}, {200, 100}, UIStyle::ACCENT);
    body->rectTransform()->parentRect()->Stretch();
    // A black block covering the left half of the sign, nearer the camera.
    GameObject* block = GameObject::Create("Block");
    block->transform()->SetPosition({-0.5f, 0, -1});
    block->transform()->SetLocalScale({1, 2, 0.2f});
    // The block is 1 wide around x = -0.5, so it spans x from -1 to 0. Its right edge lies
    // straight ahead of the camera and meets the middle column of the image.
    block->AddComponent<MeshFilter>()->mesh = Mesh::Cube();
    auto mat = Material::Create("Unlit/Texture");
    mat->SetColor("_Color", Color(0, 0, 0, 1));
    block->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
    auto image = Draw(320, 240);
    ASSERT_NE(image, nullptr);
    // Left of centre: the block; right of centre: the sign.
    Color32 left = image->GetPixel32(120, 120), right = image->GetPixel32(200, 120);
    // The samples lie 40 pixels either side of the middle column, 160, and on the middle row. The
    // sign alone would be orange on both sides, so a dark left pixel means the nearer block won.
    EXPECT_LT(left.r, 30);
    EXPECT_GT(right.r, 200);
    EXPECT_GT(right.g, 100);
    // The grey background, 0.80 or about 204 in each channel, would pass the red and green checks
    // too. Low blue is what tells the orange sign from it.
    EXPECT_LT(right.b, 100);
}

// A field being edited: the caret in one, a selection in another, an IME composition in a third.
TEST_F(UIGoldenTest, FieldsWhileEditing) {
    Canvas* canvas = UIFactory::CreateScreenCanvas("Canvas");
    canvas->gameObject()->GetComponent<CanvasScaler>()->referenceResolution = {640, 360};
    auto* events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    // Draw runs a whole engine frame, and platform input read during it could change the editing
    // state set up below.
    events->readPlatformInput = false;
    InputField* caret = UIFactory::CreateInputField(canvas->transform(), "Caret", "", {0.5f, 0.5f}, {0, 104}, {560, 88});
    InputField* selection = UIFactory::CreateInputField(canvas->transform(), "Selection", "", {0.5f, 0.5f}, {0, 0}, {560, 88});
    InputField* ime = UIFactory::CreateInputField(canvas->transform(), "IME", "", {0.5f, 0.5f}, {0, -104}, {560, 88});
    caret->SetTextWithoutNotify("Hello, caret");
    caret->ActivateInputField();
    selection->SetTextWithoutNotify("select some words");
    selection->ActivateInputField();
    selection->SetCaretPosition(7);
    // The second argument keeps the other end of the selection at 7, so characters 7 to 10 are
    // selected: the word "some".
    selection->SetCaretPosition(11, true);
    ime->SetTextWithoutNotify("日本");
    ime->ActivateInputField();
    UIKeyEvent comp;
    comp.type = UIKeyEvent::Type::Composition;
    comp.text = "ごの";
    bool consumed = false;
    // The composition goes straight to the field rather than through the event system, so it does
    // not depend on which field is selected.
    ime->OnUpdateSelected({comp}, consumed);
    auto image = Draw(640, 360);
    ASSERT_NE(image, nullptr);
    CompareWithGolden(*image, "fields_editing");
}
