// The drawing panel driven by keys, as a player would: each painting shortcut changes the
// engine state it stands for, the sliders keep to their ranges, and the ways out ask for
// confirmation only when there is something to lose. Also draws the panel headless at a
// wide and a tall screen and leaves the pictures in <build>/drawing-ui-output/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/render_fixture.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_renderer.h"
#include "game/gallery/easel_painting_canvas.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/net/login_manager.h"
#include "game/painting/drawing_system.h"
#include "game/painting/drawing_ui.h"
#include "game/settings/localizer.h"
#include "tests/game/player/input_fixture.h"

using namespace game;
using engine::InputEvent;
using engine::Key;

namespace {

// Fixture for the panel tests: a DrawingSystem with the panel built on top of it, already in
// drawing mode. Tests act through queued keys or the panel's own methods and then read the result
// from the DrawingSystem, so a shortcut that only changed the panel would fail.
class DrawingUITest : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        Localizer::Reset();
        engine::GameObject* go = engine::GameObject::Create("DrawingSystem");
        ds = go->AddComponent<DrawingSystem>();
        // Entry 0 stands for no pattern, so there are two real patterns at 1 and 2. The wrap case
        // depends on this count: one step back from 0 lands on 2.
        ds->fillTextures = {nullptr, Pattern(), Pattern()};
        ui = DrawingUI::Build(ds, nullptr);
        // Puts the tools at their session defaults: brush size 2, bucket off, pattern 0. The
        // expected sizes in the tests are counted from that 2.
        ui->RefreshDisplay(true);
        ds->SetInDrawingMode(true);
    }
    void TearDown() override {
        InputFixture::TearDown();
        // The Localizer is reset through a static call at both ends, so its state neither leaks
        // into a test nor out of it.
        Localizer::Reset();
    }
    static engine::Texture2DPtr Pattern() {
        auto t = engine::Texture2D::Create(8, 8);
        t->Fill(engine::Color32(0, 0, 0, 255));
        t->Apply();
        return t;
    }
    // Presses the keys together in one frame, then lets them go.
    void Chord(std::initializer_list<Key> keys) {
        // All presses are queued before a single frame, so a modifier such as LeftShift is down in
        // the same frame as its key. The releases get a frame of their own, which lets a repeated
        // Chord count as a new press each time.
        std::vector<InputEvent> down, up;
        for (Key k : keys) {
            down.push_back(InputEvent::KeyDown(k));
            up.push_back(InputEvent::KeyUp(k));
        }
        for (auto& e : down) engine::Input::Queue(e);
        Frame();
        for (auto& e : up) engine::Input::Queue(e);
        Frame();
    }
public:
    // Public because the case lambdas reach these through a DrawingUITest reference, and the class
    // generated for a test may not use protected members that way.
    DrawingSystem* ds = nullptr;
    DrawingUI* ui = nullptr;
};

}  // namespace

TEST_F(DrawingUITest, EachShortcutChangesWhatItStandsFor) {
    struct Case {
        const char* name;
        // Runs after the common reset and before the keys, to bring the panel into the state the
        // shortcut needs, such as bucket mode for the pattern keys.
        std::function<void(DrawingUITest&)> before;
        std::initializer_list<Key> keys;
        std::function<bool(const DrawingSystem&)> after;
    };
    auto bucket = [](DrawingUITest& t) { t.ui->SetPaintBucketMode(true); };
    auto pattern1 = [](DrawingUITest& t) {
        t.ui->SetPaintBucketMode(true);
        t.ui->SetFillTexIndex(1);
    };
    auto nothing = [](DrawingUITest&) {};
    // Expected values follow from the reset state: size 2 becomes 3 or 1 with one bracket press,
    // and smoothing 0 becomes 1 with shift held. The palette index is zero-based, so Digit4
    // selects entry 3.
    const Case cases[] = {
        {"bucket key", nothing, {Key::G}, [](const DrawingSystem& d) { return d.PaintBucketMode(); }},
        {"brush key", bucket, {Key::B}, [](const DrawingSystem& d) { return !d.PaintBucketMode(); }},
        {"bigger brush", nothing, {Key::RightBracket}, [](const DrawingSystem& d) { return d.BrushSizeInt() == 3; }},
        {"smaller brush", nothing, {Key::LeftBracket}, [](const DrawingSystem& d) { return d.BrushSizeInt() == 1; }},
        {"more smoothing, not size", nothing, {Key::LeftShift, Key::RightBracket},
         [](const DrawingSystem& d) { return d.SmoothingInt() == 1 && d.BrushSizeInt() == 2; }},
        {"size keys ignored with the bucket", bucket, {Key::RightBracket},
         [](const DrawingSystem& d) { return d.BrushSizeInt() == 2; }},
        {"global fill on", nothing, {Key::H}, [](const DrawingSystem& d) { return d.globalFill; }},
        {"next pattern", bucket, {Key::R}, [](const DrawingSystem& d) { return d.FillTexIndex() == 1; }},
        {"previous pattern wraps", bucket, {Key::LeftShift, Key::R},
         [](const DrawingSystem& d) { return d.FillTexIndex() == 2; }},
        {"reset pattern", pattern1, {Key::T}, [](const DrawingSystem& d) { return d.FillTexIndex() == 0; }},
        {"invert with a pattern", pattern1, {Key::Y}, [](const DrawingSystem& d) { return d.invertPattern; }},
        {"invert ignored without a pattern", bucket, {Key::Y}, [](const DrawingSystem& d) { return !d.invertPattern; }},
        {"red key", nothing, {Key::Digit4},
         [](const DrawingSystem& d) { return d.BrushColor() == BrushColorSelector::DefaultPalette()[3].shades[0]; }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh session's tools.
        ds->globalFill = false;
        ds->invertPattern = false;
        // Smoothing survives RefreshDisplay(true), so it has to be put back by hand, here and
        // through the panel below. Otherwise the 1 left by the shift and bracket case would carry
        // over into the later cases.
        ds->SetSmoothingInt(0);
        ui->RefreshDisplay(true);
        ui->SetSmoothing(0);
        c.before(*this);
        Chord(c.keys);
        EXPECT_TRUE(c.after(*ds)) << c.name;
    }
}

TEST_F(DrawingUITest, ShortcutsWaitWhilePaintingIsSuspended) {
    ds->SetInDrawingMode(false);
    Chord({Key::G});
    Chord({Key::RightBracket});
    EXPECT_FALSE(ds->PaintBucketMode());
    EXPECT_EQ(ds->BrushSizeInt(), 2);
}

TEST_F(DrawingUITest, SlidersKeepToTheirRanges) {
    // Twenty presses from size 2 would give 22, so the upper bound of 16 has to hold, and the
    // label and slider must show the clamped value too.
    for (int i = 0; i < 20; ++i) Chord({Key::RightBracket});
    EXPECT_EQ(ds->BrushSizeInt(), 16);
    EXPECT_EQ(ui->brushSizeText->text(), "16");
    EXPECT_EQ(ui->brushSizeSlider->value(), 16);
    ui->SetBrushSize(-3);
    EXPECT_EQ(ds->BrushSizeInt(), 0);
    ui->brushSizeSlider->SetValue(7.9f);  // whole numbers: the slider rounds, the panel truncates
    // Compared with the slider's own value rather than a fixed number: what matters is that slider
    // and engine agree after a fractional write.
    EXPECT_EQ(ds->BrushSizeInt(), static_cast<int>(ui->brushSizeSlider->value()));
    for (int i = 0; i < 8; ++i) Chord({Key::LeftShift, Key::RightBracket});
    EXPECT_EQ(ds->SmoothingInt(), 5);
    EXPECT_EQ(ui->smoothingText->text(), "5");
    ui->SetSmoothing(-1);
    EXPECT_EQ(ds->SmoothingInt(), 0);
    // A new session resets the size but keeps the smoothing.
    ui->SetSmoothing(3);
    ui->RefreshDisplay(true);
    EXPECT_EQ(ds->BrushSizeInt(), 2);
    EXPECT_EQ(ds->SmoothingInt(), 3);
    EXPECT_FALSE(ds->PaintBucketMode());
    EXPECT_EQ(ds->FillTexIndex(), 0);
}

TEST_F(DrawingUITest, ConfirmationSuspendsPaintingAndResumesBeforeTheAction) {
    int runs = 0;
    // Filled in from inside the action, since a check after Press() could not tell whether
    // painting resumed before or after the action ran.
    bool paintingWhenRun = false;
    ui->OpenConfirmModal([&] { ++runs; paintingWhenRun = ds->InDrawingMode(); }, "Sure?");
    EXPECT_FALSE(ds->InDrawingMode());
    Chord({Key::G});  // suspended: no tool change
    EXPECT_FALSE(ds->PaintBucketMode());
    ui->confirmModal->confirmYesButton->Press();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(paintingWhenRun);
    // A second press on Yes must not run the action again.
    ui->confirmModal->confirmYesButton->Press();
    EXPECT_EQ(runs, 1);

    // The refusing path: painting resumes, but the action is not run, so the count stays at the 1
    // from above.
    ui->OpenConfirmModal([&] { ++runs; }, "Sure?");
    ui->confirmModal->confirmNoButton->Press();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(ds->InDrawingMode());
}

TEST_F(DrawingUITest, UploadButtonGreyedOnAGalleryCanvasWithFewStrokes) {
    ui->RefreshUploadButtonInteractable();
    EXPECT_FALSE(ui->uploadButton->interactable);
    EXPECT_FLOAT_EQ(ui->uploadText->color.a, 0.5f);
}

TEST_F(DrawingUITest, AnEaselOffersItsDraftActionsOnlyToALoggedInPlayer) {
    engine::GameObject* go = engine::GameObject::Create("Easel");
    auto* easel = go->AddComponent<EaselPaintingCanvas>();
    PaintingCanvasTemplate::BuildSurface(*go->transform(), *easel);
    ds->currentCanvas = engine::Ref<PaintingCanvas>(easel);
    // The logged-out row has to come first: the loop logs in at the first row that needs it and
    // stays logged in for the rest.
    const struct {
        bool loggedIn;
        int slot;
        bool saveDraft, clearEasel;
    } cases[] = {
        {false, 1, false, false},  // logged out the easel is a canvas like any other
        {true, 1, true, false},    // slot 1 holds no draft: nothing to clear
        {true, 2, true, true},     // slot 2 does
        {true, 3, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.slot) + (c.loggedIn ? " logged in" : " logged out"));
        if (c.loggedIn && !LoginManager::IsLoggedIn()) {
            protocol::UserRecord record;
            record.id = "0123456789abcdef0123456789abcdef";
            LoginManager::LogIn(record);
            // Only slot 2 gets a draft, which is why it is the only row that expects the clear
            // button.
            LoginManager::SetDraftPaintingURL("https://images.example/draft-2.png", 2);
        }
        // The slot is set before the layout and refresh, so the buttons checked below are those
        // for this row's slot.
        EaselPaintingCanvas::SetCurrentEaselSlot(c.slot);
        ui->LayoutOnEntry();  // as the session does on entry
        ui->RefreshDisplay(true);
        EXPECT_EQ(ui->saveDraftButton->gameObject()->activeSelf(), c.saveDraft);
        EXPECT_EQ(ui->clearEaselButton->gameObject()->activeSelf(), c.clearEasel);
        EXPECT_EQ(ui->uploadButton->interactable, c.loggedIn) << "an easel's painting can always be sent";
        EXPECT_FALSE(ui->sendToEaselButton->gameObject()->activeSelf()) << "the easel is no gallery painting";
    }
    // The login is static state that would outlast this test. The loop uses only EXPECT checks, so
    // a failed one still gets here.
    LoginManager::LogOut();
}

// ---- pictures ----

namespace {

// Created on the first call and kept for the rest of the process. A failed creation is kept as
// well: later calls return null again without another try.
engine::RenderSystem* Graphics() {
    static std::unique_ptr<engine::RenderSystem> rs = [] {
        std::string error;
        auto r = engine::RenderSystem::CreateSurfaceless(1920, 1080, &error);
        return r;
    }();
    return rs.get();
}

void Save(const engine::Texture2D& image, const std::string& name) {
    rendertest::SaveOutputPng(image, "drawing-ui-output", name);
}

}  // namespace

TEST_F(DrawingUITest, DrawsAtWideAndTallScreens) {
    engine::RenderSystem* graphics = Graphics();
    // A machine that cannot create a GL context skips the pictures instead of failing.
    if (!graphics) GTEST_SKIP() << "no GL context";
    engine::UIRenderer::Install();
    engine::GameObject* camGo = engine::GameObject::Create("Camera");
    camGo->tag = "MainCamera";
    auto* cam = camGo->AddComponent<engine::Camera>();
    cam->clearFlags = engine::CameraClearFlags::SolidColor;
    cam->backgroundColor = engine::Color(0.42f, 0.45f, 0.5f, 1);
    struct Shot { const char* name; int w, h; };
    for (Shot s : {Shot{"drawing-panel", 1920, 1080}, Shot{"drawing-panel-portrait", 1080, 2340}}) {
        // The renderer and the UI canvas each hold a screen size, so both are set for every shot.
        graphics->SetScreenSize(s.w, s.h);
        engine::Canvas::SetScreenSize({s.w, s.h});
        Frame();
        // Takes the canvas's own size, read after a frame at the new screen size, not the pixel
        // size of the shot. The frame after it runs before the render, so the picture is taken
        // with the new arrangement.
        ui->ArrangeFor(ui->canvasT->gameObject()->GetComponent<engine::Canvas>()->canvasSize());
        Frame();
        graphics->Render();
        auto image = graphics->CaptureScreen();
        ASSERT_NE(image, nullptr);
        // Only the existence and width of the capture are checked; how the panel looks is left to
        // whoever opens the saved picture.
        EXPECT_EQ(image->width(), s.w);
        Save(*image, s.name);
    }
}
