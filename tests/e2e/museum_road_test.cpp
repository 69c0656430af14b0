// The road of a painting through the museum, with three players against one server, each
// a headless game of its own in turn (real GL on a surfaceless context, injected input):
// Alice walks up to a blank canvas in the endless gallery, paints it and submits it; Bob's
// museum hangs it with the fix-this sign, Bob paints over it and submits the completion;
// Carol's museum hangs the finished painting, she rates it and likes it. The server ends
// up holding one completed painting credited to both painters, with one like.
// The server is the client's embedded one with no sample paintings, so whatever hangs in
// a room is what these players made.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "game/frame/game_shaders.h"
#include "game/frame/scenes.h"
#include "game/gallery/art_manager.h"
#include "game/gallery/gallery_painting_canvas.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"
#include "game/net/net_settings.h"
#include "game/net/net_utility.h"
#include "game/net/png_loader.h"
#include "game/painting/drawing_system.h"
#include "game/player/first_person_controller.h"
#include "game/player/input_util.h"
#include "game/player/player.h"
#include "game/rating/rating_system.h"
#include "game/rating/rating_ui.h"
#include "game/rating/timelapse_viewer.h"
#include "game/scenes/game_wiring.h"
#include "game/scenes/main_scene.h"
#include "server/embedded_server.h"
#include "server/sqlite/sqlite_storage.h"
#include "server/user_identity.h"
#include "tests/e2e/animation_frames.h"
#include "tests/e2e/headless_game.h"

namespace {

namespace fs = std::filesystem;
using engine::InputEvent;
using engine::Key;
using engine::Vector3;
using game::GalleryPaintingCanvas;
using game::PaintingStatus;

// One player's game on the shared server, with the steps the road needs.
class Client : public e2e::HeadlessGame {
public:
    using HeadlessGame::HeadlessGame;

    // Walks west through the endless gallery, a room at a time, until a usable canvas
    // matches: new rooms are built around the player as it goes, and the feed hangs what
    // it holds in them.
    GalleryPaintingCanvas* WalkUntilFound(const std::function<bool(GalleryPaintingCanvas&)>& match, int rooms = 12) {
        game::Player* player = game::Player::instance.Get();
        for (int room = 0; room <= rooms && player; ++room) {
            if (room > 0) player->t->SetPosition({-22.0f * static_cast<float>(room), 0.05f, 0});
            for (int i = 0; i < 240; ++i) {
                Frame();
                for (GalleryPaintingCanvas* c : engine::FindObjectsOfType<GalleryPaintingCanvas>())
                    if (c->Interactable() && match(*c)) return c;
            }
        }
        return nullptr;
    }
};

// A hung canvas of the museum matching `match`, once one is usable.
GalleryPaintingCanvas* FindCanvas(const std::function<bool(GalleryPaintingCanvas&)>& match) {
    for (GalleryPaintingCanvas* c : engine::FindObjectsOfType<GalleryPaintingCanvas>())
        if (c->Interactable() && match(*c)) return c;
    return nullptr;
}

class MuseumRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("overpaint-museum-road-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string error;
        embedded = std::make_unique<server::EmbeddedServer>(dir.string(), 0);
        // Each player's museum deals from the gallery as it is when they arrive.
        embedded->Config().feedSnapshotMs = 0;
        ASSERT_TRUE(embedded->Start(&error)) << error;
    }
    void TearDown() override {
        if (embedded) embedded->Stop();
        fs::remove_all(dir);
    }
    std::unique_ptr<server::Storage> Store() {
        auto key = server::LoadOrCreateUserIdKey(server::DefaultUserIdKeyPath(dir.string()));
        return key.ok() ? server::MakeSqliteStorage((dir / "overpaint.db").string(), *key) : nullptr;
    }

    fs::path dir;
    std::unique_ptr<server::EmbeddedServer> embedded;
};

TEST_F(MuseumRoadTest, TwoPaintersMakeAPaintingAndAThirdPlayerLikesIt) {
    std::string stepOneId, completedId;

    // Alice: a blank canvas in a new room, painted and submitted as a step-one painting.
    {
        Client alice(embedded->BaseUrl());
        ASSERT_TRUE(alice.ok);
        if (!alice.HasGraphics()) GTEST_SKIP() << "no surfaceless GL context: " << alice.error;
        // Logged in before the museum opens, as after the kiosk: the feed then offers
        // named painters' work to fix too.
        ASSERT_TRUE(alice.SignUp("alice"));
        engine::SceneManager::LoadScene(game::ScenesExtensions::MAIN_SCENE_NAME);
        alice.Frame();
        GalleryPaintingCanvas* blank = nullptr;
        ASSERT_TRUE(alice.RunUntil([&] {
            blank = FindCanvas([](GalleryPaintingCanvas& c) {
                return c.GetPaintingStatus() == PaintingStatus::Blank && !c.Locked() && !c.IsEasel();
            });
            return blank != nullptr;
        })) << "no room of the endless gallery hung a blank canvas";
        EXPECT_TRUE(blank->paintMeSign && blank->paintMeSign->activeSelf()) << "a blank canvas asks to be painted";
        ASSERT_TRUE(alice.StandInFrontOf(*blank));
        auto* drawing = engine::FindObjectOfType<game::DrawingSystem>();
        ASSERT_NE(drawing, nullptr);
        alice.Press(Key::E);
        ASSERT_TRUE(alice.RunUntil([&] { return drawing->InDrawingMode(); }, 300)) << "painting mode never opened";
        ASSERT_TRUE(alice.PaintStroke(*drawing, 0.45f));
        drawing->SubmitCurrentDrawing();
        EXPECT_EQ(blank->GetPaintingStatus(), PaintingStatus::NeedsFixingViewOnly);
        ASSERT_NE(blank->fileData, nullptr);
        stepOneId = blank->fileData->id;
        auto store = Store();
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(alice.RunUntil([&] { return store->GetPainting(stepOneId).has_value(); }))
            << "the server never stored " << stepOneId;
        // How she painted it goes with it, so it can be watched.
        EXPECT_TRUE(alice.RunUntil([&] { return store->StrokeLogOf(stepOneId).has_value(); }))
            << "the server never kept the stroke log of " << stepOneId;
        ASSERT_TRUE(alice.RunUntil([&] { return game::Player::instance && game::Player::instance->HasControl(); }, 300));
    }

    // Bob: his museum hangs Alice's painting to be fixed; he paints over it and submits.
    {
        Client bob(embedded->BaseUrl());
        ASSERT_TRUE(bob.ok);
        // Logged in before the museum opens, as after the kiosk: the feed then offers
        // named painters' work to fix too.
        ASSERT_TRUE(bob.SignUp("bob"));
        engine::SceneManager::LoadScene(game::ScenesExtensions::MAIN_SCENE_NAME);
        bob.Frame();
        GalleryPaintingCanvas* toFix =
            bob.WalkUntilFound([&](GalleryPaintingCanvas& c) { return c.fileData && c.fileData->id == stepOneId; });
        ASSERT_NE(toFix, nullptr) << "Alice's painting never hung in Bob's museum";
        EXPECT_EQ(toFix->GetPaintingStatus(), PaintingStatus::NeedsFixing);
        EXPECT_TRUE(toFix->fixThisSign && toFix->fixThisSign->activeSelf()) << "it hangs with the fix-this sign";
        ASSERT_TRUE(bob.StandInFrontOf(*toFix));
        auto* drawing = engine::FindObjectOfType<game::DrawingSystem>();
        ASSERT_NE(drawing, nullptr);
        bob.Press(Key::E);
        ASSERT_TRUE(bob.RunUntil([&] { return drawing->InDrawingMode(); }, 300));
        ASSERT_TRUE(bob.PaintStroke(*drawing, 0.6f));
        drawing->SubmitCurrentDrawing();
        EXPECT_EQ(toFix->GetPaintingStatus(), PaintingStatus::CompleteViewOnly);
        auto store = Store();
        ASSERT_TRUE(bob.RunUntil([&] {
            server::PaintingQuery query;
            query.limit = 100;
            for (const server::PaintingRow& row : store->ListPaintings(query))
                if (row.parentId == stepOneId) completedId = row.id;
            return !completedId.empty();
        })) << "the server never stored the completion";
        EXPECT_TRUE(bob.RunUntil([&] { return store->StrokeLogOf(completedId).has_value(); }))
            << "the server never kept the stroke log of the completion";
        ASSERT_TRUE(bob.RunUntil([&] { return game::Player::instance && game::Player::instance->HasControl(); }, 300));
    }

    // Carol: the finished painting hangs in her museum; she rates it and likes it.
    {
        Client carol(embedded->BaseUrl());
        ASSERT_TRUE(carol.ok);
        engine::SceneManager::LoadScene(game::ScenesExtensions::MAIN_SCENE_NAME);
        carol.Frame();
        GalleryPaintingCanvas* finished =
            carol.WalkUntilFound([&](GalleryPaintingCanvas& c) { return c.fileData && c.fileData->id == completedId; });
        ASSERT_NE(finished, nullptr) << "the completed painting never hung in Carol's museum";
        EXPECT_EQ(finished->GetPaintingStatus(), PaintingStatus::Complete);
        EXPECT_EQ(finished->fileData->creator1Username, "alice");
        EXPECT_EQ(finished->fileData->creator2Username, "bob");
        ASSERT_TRUE(carol.StandInFrontOf(*finished));
        auto* rating = engine::FindObjectOfType<game::RatingSystem>();
        ASSERT_NE(rating, nullptr);
        carol.Press(Key::E);
        ASSERT_TRUE(carol.RunUntil([&] { return rating->InRatingMode(); }, 300)) << "rating mode never opened";

        // She watches it being made: Alice's part, a card for Bob, Bob's part.
        game::RatingUI* ui = rating->ratingUI.Get();
        ASSERT_NE(ui, nullptr);
        ASSERT_TRUE(carol.RunUntil([&] { return ui->watchButton && ui->watchButton->gameObject()->activeSelf(); }, 300))
            << "the painting was never offered to watch";
        const engine::Texture2DPtr shown = finished->GetCanvasTexture();
        ui->Watch();
        game::TimelapseViewer* viewer = ui->timelapseViewer.Get();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->Phase(), game::TimelapsePhase::FirstPart);
        EXPECT_EQ(viewer->PainterShown(), "alice");
        ASSERT_TRUE(carol.RunUntil([&] { return viewer->Phase() == game::TimelapsePhase::TitleCard; }, 2000));
        EXPECT_EQ(viewer->PainterShown(), "bob");
        ASSERT_TRUE(carol.RunUntil([&] { return viewer->Phase() == game::TimelapsePhase::Done; }, 2000));
        EXPECT_EQ(finished->GetCanvasTexture(), shown) << "the watch ends on the painting as it hangs";
        viewer->Close();
        EXPECT_EQ(finished->GetCanvasTexture(), shown);
        EXPECT_TRUE(ui->mainContainer->gameObject()->activeSelf()) << "the rating panel comes back";
        rating->Like();
        EXPECT_EQ(finished->GetPaintingStatus(), PaintingStatus::CompleteViewOnly);
        auto store = Store();
        ASSERT_TRUE(carol.RunUntil([&] {
            auto row = store->GetPainting(completedId);
            return row && row->likes == 1;
        })) << "the like never reached the server";
        ASSERT_TRUE(carol.RunUntil([&] { return game::Player::instance && game::Player::instance->HasControl(); }, 300));
    }

    auto store = Store();
    auto done = store->GetPainting(completedId);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->step, 2);
    EXPECT_EQ(done->likes, 1);
    EXPECT_EQ(done->parentId, stepOneId);

    // The command-line client exports the painting's making as a GIF: Alice's part shows
    // alone before Bob's joins it.
    const fs::path gif = dir / "road.gif";
    const std::string cli = std::string(OVERPAINT_BINARY_DIR) + "/apps/overpaint-cli";
    const std::string command = cli + " --server " + embedded->BaseUrl() + " --profile " + (dir / "cli").string() +
                                " timelapse " + completedId + " " + gif.string() + " --speed 16 > " +
                                (dir / "cli.out").string() + " 2> " + (dir / "cli.err").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<e2e::RgbaFrame> frames = e2e::ReadAnimationFrames(gif.string());
    ASSERT_GE(frames.size(), 4u);
    // Rows holding ink: the two painters' strokes lie at different heights.
    auto inkRows = [](const e2e::RgbaFrame& f) {
        std::vector<int> rows;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const uint8_t* p = &f.rgba[(size_t(y) * f.width + x) * 4];
                if (p[0] + p[1] + p[2] < 150) {
                    rows.push_back(y);
                    break;
                }
            }
        return rows;
    };
    EXPECT_TRUE(inkRows(frames.front()).empty()) << "the replay starts from a blank canvas";
    const std::vector<int> all = inkRows(frames.back());
    ASSERT_FALSE(all.empty());
    size_t firstInk = frames.size();
    for (size_t i = 0; i < frames.size() && firstInk == frames.size(); ++i)
        if (!inkRows(frames[i]).empty()) firstInk = i;
    ASSERT_LT(firstInk, frames.size());
    // Wherever ink first appears, part of the finished painting's ink is still missing.
    size_t aloneUntil = firstInk;
    while (aloneUntil + 1 < frames.size() && inkRows(frames[aloneUntil + 1]).size() < all.size()) ++aloneUntil;
    const std::vector<int> firstPart = inkRows(frames[firstInk]);
    EXPECT_LT(firstPart.size(), all.size()) << "the first part shows one painter's stroke, not both";
    EXPECT_LT(aloneUntil + 1, frames.size()) << "the second part's stroke joins later";
    for (int row : firstPart) EXPECT_NE(std::find(all.begin(), all.end(), row), all.end());
}

}  // namespace
