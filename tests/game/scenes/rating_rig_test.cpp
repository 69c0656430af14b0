// Rating mode in a walking scene: the rig shares the painting rig's zoom manager, the
// player's steps for canvases send blank and step-one paintings to painting mode and the
// rest to rating mode, and the player gets control back after every way out, a painting
// removed on the way included.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_style.h"
#include "game/gallery/gallery_painting_canvas.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/painting/drawing_system.h"
#include "game/player/input_util.h"
#include "game/player/player_builder.h"
#include "game/rating/rating_interaction.h"
#include "game/scenes/painting_mode.h"
#include "game/scenes/painting_rig.h"
#include "game/scenes/rating_rig.h"
#include "game/settings/audio_manager.h"
#include "game/settings/dark_mode_settings.h"

namespace {

using game::PaintingStatus;
using game::RatingPhase;

// Each test starts from an empty world with its own engine, a hand-driven clock, a built player
// and a mount 3 units in front of the origin. The raw pointers only borrow objects that belong to
// the scene, so they last no longer than the world they were made in.
class RatingRigTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::World::Reset();
        engine::PlayerPrefs::UseInMemory();
        eng = std::make_unique<engine::Engine>();
        // Time holds the clock and the fixture borrows it. Frames moves it by hand, so the length
        // of a frame does not depend on the speed of the machine.
        clock = &engine::Time::UseClock<engine::ManualClock>();
        eng->AddSystem<engine::PhysicsSystem>();
        game::InputUtil::ResetAll();
        game::AudioManager::RegisterTemplate();
        player = game::PlayerBuilder::Build(Scene(), game::PlayerBuildOptions{});
        mount = engine::GameObject::Create("Mount", Scene());
        mount->transform()->SetPosition({0, 1.8f, 3});
    }
    void TearDown() override {
        // The interaction is registered by name through a static of Player, not on this test's
        // player, so it is taken out here by that name.
        game::Player::UnregisterInteraction(game::RatingInteraction::NAME);
        eng.reset();
        engine::World::Reset();
        game::InputUtil::ResetAll();
    }
    static engine::Scene Scene() { return engine::SceneManager::GetActiveScene(); }
    // The clock moves before each frame runs, by 1/60 s, so Frames(60) plays one second of game
    // time.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock->Advance(1.0 / 60);
            eng->RunFrame();
        }
    }
    // The canvas belongs to the mount's scene, and the caller gets a plain pointer that is good
    // until the object is destroyed. Every call uses the same id and the same place.
    game::GalleryPaintingCanvas* Hang(PaintingStatus status) {
        game::GalleryPaintingCanvas* canvas = game::PaintingCanvasTemplate::Build(*mount->transform(), "Canvas");
        auto data = std::make_shared<protocol::FileData>();
        data->id = "9_1700000000_2";
        data->path = "main";
        data->originalPath = "original";
        data->creator1Username = "alice";
        data->creator2Username = "bob";
        canvas->fileData = data;
        canvas->SetPaintingStatus(status);
        canvas->interactable = true;  // hung in place, as if it had risen there
        return canvas;
    }

    std::unique_ptr<engine::Engine> eng;
    engine::ManualClock* clock = nullptr;
    game::Player* player = nullptr;
    engine::GameObject* mount = nullptr;
};

TEST_F(RatingRigTest, SharesThePaintingRigsZoomAndFollowsDarkMode) {
    // The order matters: the painting rig must already be in the scene for the rating rig to pick
    // up its zoom manager. The last part of the test builds the rating rig without one.
    game::PaintingRig painting = game::BuildPaintingRig(Scene(), player);
    game::RatingRig rating = game::BuildRatingRig(Scene(), player);
    EXPECT_EQ(rating.zoomManager, painting.zoomManager);
    EXPECT_EQ(rating.ratingSystem->zoomManager.Get(), painting.zoomManager);
    EXPECT_EQ(rating.ratingUI->zoomManager.Get(), painting.zoomManager);
    EXPECT_EQ(rating.ratingSystem->ratingUI.Get(), rating.ratingUI);
    EXPECT_FALSE(rating.ratingUI->mainContainer->gameObject()->activeSelf()) << "hidden while idle";
    // The paper bar turns ink in dark mode, and back.
    engine::Image* bar =
        rating.ratingUI->barPanel->transform()->Find("Body")->gameObject()->GetComponent<engine::Image>();
    // No frame runs between the switch and the check, so the bar has to change colour within
    // SetDarkMode itself.
    game::DarkModeSettings::Instance().SetDarkMode(true);
    EXPECT_EQ(bar->color, engine::UIStyle::INK);
    game::DarkModeSettings::Instance().SetDarkMode(false);
    EXPECT_EQ(bar->color, engine::UIStyle::PAPER);

    // Alone in a scene, it makes a manager of its own on the player's camera.
    engine::World::Reset();
    eng = std::make_unique<engine::Engine>();
    // The objects built before the reset are gone with their world, so the player is built again
    // and the old mount and rigs must not be used from here on.
    player = game::PlayerBuilder::Build(Scene(), game::PlayerBuildOptions{});
    game::RatingRig alone = game::BuildRatingRig(Scene(), player);
    ASSERT_NE(alone.zoomManager, nullptr);
    EXPECT_EQ(alone.zoomManager->mainCamera.Get(), player->mainCamera.Get());
}

TEST_F(RatingRigTest, BlankAndStepOneCanvasesPaintEveryOtherStatusIsRated) {
    game::PaintingMode::Build(Scene(), player);
    game::RatingRig rig = game::BuildRatingRig(Scene(), player);
    auto* drawing = engine::FindObjectOfType<game::DrawingSystem>();
    // The expected mode is written out for each status instead of being taken from
    // OpensRatingMode, so that function is itself put to the test.
    const struct {
        PaintingStatus status;
        bool paints;
    } cases[] = {
        {PaintingStatus::Blank, true},
        {PaintingStatus::NeedsFixing, true},
        {PaintingStatus::NeedsFixingViewOnly, false},
        {PaintingStatus::Complete, false},
        {PaintingStatus::CompleteViewOnly, false},
        {PaintingStatus::HallOfFame, false},
        {PaintingStatus::MyPaintings, false},
        {PaintingStatus::MyLikes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        EXPECT_EQ(game::RatingInteraction::OpensRatingMode(c.status), !c.paints);
        game::GalleryPaintingCanvas* canvas = Hang(c.status);
        // Emptied so that the check below sees only what this interaction set, not a canvas left
        // from an earlier status.
        drawing->currentCanvas = {};
        player->InteractWithObject(canvas);
        EXPECT_FALSE(player->HasControl());
        // The two checks are mirror images. For Complete, paints is false, so the drawing system
        // must not hold this canvas and the rating system must.
        EXPECT_EQ(drawing->currentCanvas.Get() == canvas, c.paints);
        EXPECT_EQ(rig.ratingSystem->CurrentCanvas() == canvas, !c.paints);
        // One second to get into the mode before cancelling, then another to get out before
        // control is checked.
        Frames(60);
        if (c.paints) drawing->Cancel();
        else rig.ratingSystem->Cancel();
        Frames(60);
        EXPECT_TRUE(player->HasControl());
        // A failed EXPECT does not end the loop, so this keeps a hold on the controls from
        // carrying over into the next status.
        player->ReleaseAllFPSControllerDisabled();
        engine::Object::DestroyImmediate(canvas->gameObject());
    }
}

TEST_F(RatingRigTest, RemovingAPaintingGivesThePlayerControlBackWhereTheyStood) {
    game::RatingRig rig = game::BuildRatingRig(Scene(), player);
    engine::Transform* head = player->mainCamera->transform()->parent()->parent();
    // Each status is paired with the button handler that removes such a painting. Both handlers
    // need the same signature, since the list holds a single pair type.
    for (auto [status, remove] : {std::pair{PaintingStatus::MyPaintings, &game::RatingUI::RemoveFromMyPaintings},
                                  std::pair{PaintingStatus::MyLikes, &game::RatingUI::RemoveFromMyLikes}}) {
        SCOPED_TRACE(static_cast<int>(status));
        // Where the head sits on the body (the body may fall: the scene has no floor).
        const engine::Vector3 stood = head->position() - player->t->position();
        // A Ref rather than a plain pointer, because removal destroys the canvas and the Ref can
        // then be tested as empty.
        engine::Ref<game::GalleryPaintingCanvas> canvas(Hang(status));
        player->InteractWithObject(canvas.Get());
        Frames(60);
        ASSERT_EQ(rig.ratingSystem->Phase(), RatingPhase::Rating);
        // Shows that rating really moved the head; otherwise the final check would pass without
        // any return. Subtracting the body's position cancels the fall: if both drop by 5, the
        // difference stays 0.
        ASSERT_GT((head->position() - player->t->position() - stood).Magnitude(), 0.5f);
        (rig.ratingUI->*remove)();
        Frames(60);
        EXPECT_FALSE(canvas);
        EXPECT_EQ(rig.ratingSystem->Phase(), RatingPhase::Idle);
        EXPECT_TRUE(player->HasControl());
        // The head must be back at its starting offset from the body to within 0.001, wherever the
        // body has fallen to.
        EXPECT_NEAR((head->position() - player->t->position() - stood).Magnitude(), 0.0f, 1e-3f);
    }
}

}  // namespace
