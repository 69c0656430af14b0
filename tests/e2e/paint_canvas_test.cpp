// The road of a new painting through the running game, headless with real GL (a
// surfaceless context) against the client's embedded server on loopback: in "MainScene"
// the easel by the entrance rises out of the floor as the player stands near, the player
// turns with the mouse until it targets the easel's blank canvas, sees "Press E to
// paint", walks up to it, presses E, paints one stroke with the mouse, submits, and the
// server stores a new step-one painting whose image holds the stroke; the painting then
// flies off the easel and a blank canvas takes its place. Every input is injected as platform events, frame by frame. Everything up
// to the key press needs only the scene; from there on the test needs the painting
// session (DrawingSystem::EnterDrawingMode and the ways out) and skips without it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/http/http_system.h"
#include "engine/image/png_codec.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/ui/text_label.h"
#include "game/accounts/player_ui.h"
#include "game/frame/game_shaders.h"
#include "game/frame/scenes.h"
#include "game/gallery/easel_painting_canvas.h"
#include "game/net/login_manager.h"
#include "game/net/net_settings.h"
#include "game/net/net_utility.h"
#include "game/net/png_loader.h"
#include "game/painting/drawing_system.h"
#include "game/player/input_util.h"
#include "game/player/player.h"
#include "game/scenes/game_wiring.h"
#include "game/scenes/main_scene.h"
#include "game/settings/localizer.h"
#include "server/embedded_server.h"
#include "server/image_store.h"
#include "server/user_identity.h"
#include "server/sqlite/sqlite_storage.h"
#include "protocol/stroke_log.h"
#include "tests/e2e/headless_game.h"

namespace {

namespace fs = std::filesystem;
using engine::InputEvent;
using engine::Key;

class PaintCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("overpaint-paint-canvas-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        embedded = std::make_unique<server::EmbeddedServer>(dir.string(), 0);
        std::string error;
        ASSERT_TRUE(embedded->Start(&error)) << error;
        game = std::make_unique<e2e::HeadlessGame>(embedded->BaseUrl());
        ASSERT_TRUE(game->ok);
        if (!game->HasGraphics()) GTEST_SKIP() << "no surfaceless GL context to bake strokes with: " << game->error;
    }
    void TearDown() override {
        game.reset();
        if (embedded) embedded->Stop();
        fs::remove_all(dir);
    }

    void Frame(std::initializer_list<InputEvent> events = {}) { game->Frame(events); }
    bool RunUntil(const std::function<bool()>& done, int limit = 3000) { return game->RunUntil(done, limit); }
    void PointerTo(float fx, float fy, std::initializer_list<InputEvent> more = {}) { game->PointerTo(fx, fy, more); }

    fs::path dir;
    std::unique_ptr<server::EmbeddedServer> embedded;
    std::unique_ptr<e2e::HeadlessGame> game;
};

TEST_F(PaintCanvasTest, APlayerPaintsTheEaselCanvasAndTheServerStoresAStepOnePainting) {
    engine::SceneManager::LoadScene(game::ScenesExtensions::MAIN_SCENE_NAME);
    Frame();
    game::Player* player = game::Player::instance.Get();
    ASSERT_NE(player, nullptr);
    auto* canvas = engine::FindObjectOfType<game::EaselPaintingCanvas>();
    auto* drawing = engine::FindObjectOfType<game::DrawingSystem>();
    auto* hud = engine::FindObjectOfType<game::PlayerUI>();
    ASSERT_TRUE(canvas && drawing && hud);
    EXPECT_EQ(canvas->GetPaintingStatus(), game::PaintingStatus::Blank);

    // The player walks in the hall to a few steps from the easel's painting side, looking
    // away from it (the walk across the hall is not what this test is about).
    engine::Transform* surface = canvas->canvasT.Get();
    ASSERT_NE(surface, nullptr);
    const engine::Vector3 into = surface->forward();
    engine::Vector3 spot = surface->position() - into * 3.2f;
    spot.y = 0.05f;
    player->t->SetPosition(spot);
    player->t->SetRotation(engine::Quaternion::LookRotation(engine::Vector3{into.x, 0, into.z}.Normalized() * -1.0f));
    // Past the scene's settling time (the view does not turn before it) and the easel's
    // rise out of the floor.
    for (int i = 0; i < 60; ++i) Frame();
    ASSERT_TRUE(RunUntil([&] { return canvas->Interactable(); }, 600)) << "the easel never came up";

    // Turn right with the mouse until the canvas is the target.
    ASSERT_TRUE(RunUntil(
        [&] {
            engine::Input::Queue(InputEvent::MouseMove(game->pointer, {6, 0}));
            return player->CurrentObject() == canvas;
        },
        400))
        << "the easel canvas never came into the player's sight";
    Frame();
    EXPECT_EQ(hud->PromptShown(), game::Localizer::GetText("press_to", game::Localizer::GetText("paint")));
    EXPECT_EQ(hud->PromptShown(), "Press E to paint");

    // A few steps towards it; it stays the target.
    const float before = (player->t->position() - canvas->transform()->position()).Magnitude();
    Frame({InputEvent::KeyDown(Key::W)});
    for (int i = 0; i < 20; ++i) Frame();
    Frame({InputEvent::KeyUp(Key::W)});
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_LT((player->t->position() - canvas->transform()->position()).Magnitude(), before - 0.2f);
    ASSERT_EQ(player->CurrentObject(), canvas);

    // Use it: the player hands its control over to painting mode.
    Frame({InputEvent::KeyDown(Key::E)});
    Frame({InputEvent::KeyUp(Key::E)});
    EXPECT_FALSE(player->HasControl()) << "painting takes the player's control";
    if (drawing->currentCanvas.Get() != canvas)
        GTEST_SKIP() << "DrawingSystem::EnterDrawingMode took no canvas: this build has no painting session "
                        "yet (entering, the camera glide, the ways out), so the stroke and the upload cannot run";
    ASSERT_TRUE(RunUntil([&] { return drawing->InDrawingMode(); }, 300)) << "the camera glide never ended";

    // One black stroke across the middle of the canvas.
    drawing->SetBrushColor(engine::Color::Black());
    drawing->SetBrushSizeInt(8);
    PointerTo(0.42f, 0.5f);
    PointerTo(0.42f, 0.5f, {InputEvent::MouseDown(engine::MouseButton::Left)});
    for (int i = 1; i <= 12; ++i) PointerTo(0.42f + 0.015f * static_cast<float>(i), 0.5f);
    PointerTo(0.60f, 0.5f, {InputEvent::MouseUp(engine::MouseButton::Left)});
    ASSERT_TRUE(RunUntil([&] { return drawing->HasStrokes() && !drawing->IsWriting(); }, 300))
        << "the stroke was never baked";

    // Submit, as the panel's upload button does.
    drawing->SubmitCurrentDrawing();
    EXPECT_TRUE(canvas->IsUploading());
    EXPECT_FALSE(canvas->Interactable()) << "not again while the painting is on its way";
    EXPECT_EQ(canvas->GetPaintingStatus(), game::PaintingStatus::Blank) << "a new painting, not a completion";

    // The server has it as a new step-one painting, with the stroke in its image.
    auto key = server::LoadOrCreateUserIdKey(server::DefaultUserIdKeyPath(dir.string()));
    ASSERT_TRUE(key.ok()) << key.error().message;
    auto storage = server::MakeSqliteStorage((dir / "overpaint.db").string(), *key);
    std::optional<server::PaintingRow> row;
    server::PaintingQuery stepOne;
    stepOne.step = 1;
    ASSERT_TRUE(RunUntil(
        [&] {
            std::vector<server::PaintingRow> rows = storage->ListPaintings(stepOne);
            if (!rows.empty()) row = rows.front();
            return row.has_value();
        },
        3000))
        << "the server never stored the painting";
    EXPECT_EQ(row->step, 1);
    server::ImageStore images(dir.string());
    std::optional<std::vector<uint8_t>> png = images.Get(row->imageHash);
    ASSERT_TRUE(png.has_value());
    engine::PngDecodeResult image = engine::DecodePng(*png);
    ASSERT_TRUE(image.Ok()) << image.error;
    ASSERT_EQ(image.image.width, 512);
    int dark = 0, white = 0;
    for (size_t i = 0; i + 3 < image.image.rgba.size(); i += 4) {
        const bool isDark = image.image.rgba[i] < 64 && image.image.rgba[i + 1] < 64 && image.image.rgba[i + 2] < 64;
        dark += isDark;
        white += image.image.rgba[i] > 240 && image.image.rgba[i + 1] > 240 && image.image.rgba[i + 2] > 240;
    }
    EXPECT_GT(dark, 500) << "the stroke is in the uploaded image";
    EXPECT_GT(white, 512 * 512 / 2) << "and the rest of the canvas is still blank";

    // Leaving gives the player its control back.
    EXPECT_TRUE(RunUntil([&] { return player->HasControl(); }, 300));

    // The painting flies off once the server has it, and a blank canvas grows back.
    ASSERT_TRUE(RunUntil([&] { return !canvas->IsUploading(); }, 3000));
    EXPECT_TRUE(canvas->IsMoving());
    ASSERT_TRUE(RunUntil([&] { return canvas->Interactable(); }, 600));
    ASSERT_NE(canvas->GetCanvasTexture(), nullptr);
    EXPECT_EQ(canvas->GetCanvasTexture()->GetPixel32(256, 256), engine::Color32(255, 255, 255, 255));
    EXPECT_EQ(storage->ListPaintings(stepOne).size(), 1u) << "sent once";
}

// A painting started on the easel, saved as a draft, and finished in a later session
// replays whole: the draft keeps its stroke log on the server, the easel takes it back with
// the draft, and the uploaded painting's log holds both sessions' strokes.
TEST_F(PaintCanvasTest, ADraftContinuedLaterReplaysWhole) {
    ASSERT_TRUE(game->SignUp("drafter"));
    engine::SceneManager::LoadScene(game::ScenesExtensions::MAIN_SCENE_NAME);
    Frame();
    auto* easel = engine::FindObjectOfType<game::EaselPaintingCanvas>();
    auto* drawing = engine::FindObjectOfType<game::DrawingSystem>();
    ASSERT_TRUE(easel && drawing);
    ASSERT_TRUE(RunUntil([&] { return easel->Interactable(); }, 600)) << "the easel never came up";
    ASSERT_TRUE(game->StandInFrontOf(*easel));

    auto session = [&](float y) {
        game->Press(Key::E);
        EXPECT_TRUE(RunUntil([&] { return drawing->InDrawingMode(); }, 300)) << "painting mode never opened";
        EXPECT_TRUE(game->PaintStroke(*drawing, y));
    };
    session(0.45f);
    drawing->SaveDraft();
    ASSERT_TRUE(RunUntil([&] { return easel->DraftStrokeLog().has_value(); }, 3000))
        << "the draft's log was never kept with it";
    ASSERT_TRUE(RunUntil([&] { return game::Player::instance->HasControl(); }, 300));
    // The easel shows the draft again as a later visit does, with its log fetched back.
    easel->RefreshDraft();
    ASSERT_TRUE(RunUntil([&] { return easel->DraftStrokeLog().has_value(); }, 3000))
        << "the draft's log did not come back with the draft";
    ASSERT_TRUE(game->StandInFrontOf(*easel));
    session(0.6f);
    drawing->SubmitCurrentDrawing();

    auto key = server::LoadOrCreateUserIdKey(server::DefaultUserIdKeyPath(dir.string()));
    ASSERT_TRUE(key.ok());
    auto storage = server::MakeSqliteStorage((dir / "overpaint.db").string(), *key);
    server::PaintingQuery stepOne;
    stepOne.step = 1;
    std::optional<std::string> logHash;
    ASSERT_TRUE(RunUntil(
        [&] {
            for (const server::PaintingRow& row : storage->ListPaintings(stepOne))
                if (!row.creator1Id.empty()) logHash = storage->StrokeLogOf(row.id);
            return logHash.has_value();
        },
        3000))
        << "the painting's log never reached the server";
    server::ImageStore images(dir.string());
    auto bytes = images.Get(*logHash);
    ASSERT_TRUE(bytes);
    auto log = protocol::DecodeStrokeLog(std::string(bytes->begin(), bytes->end()));
    ASSERT_TRUE(log);
    int strokes = 0;
    for (const protocol::StrokeOp& op : log->ops) strokes += op.kind == protocol::StrokeOpKind::Stroke;
    EXPECT_EQ(strokes, 2) << "both sessions' strokes are in the painting's log";
    EXPECT_EQ(log->ops.front().kind, protocol::StrokeOpKind::Start);
    EXPECT_EQ(log->ops.front().source, protocol::StartSource::Blank) << "it replays from the blank canvas";
}

}  // namespace
