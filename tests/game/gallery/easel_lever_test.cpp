// The lever and the lift: the handle's angle per slot, a pull as one sequence that
// nothing interrupts, the lift following the player, and the overlay that darkens it.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "game/frame/player_body.h"
#include "game/gallery/easel_elevator.h"
#include "game/gallery/easel_lever.h"
#include "game/gallery/easel_painting_canvas.h"
#include "game/player/player.h"
#include "game/player/player_builder.h"
#include "game/settings/localizer.h"
#include "tests/game/gallery/easel_fixture.h"

namespace {

using game::EaselElevator;
using game::EaselLever;
using game::EaselPaintingCanvas;
using gallerytest::EaselTest;

TEST_F(EaselTest, WithNoStoredSlotTheHandleStandsAtSlotOne) {
    EXPECT_EQ(EaselPaintingCanvas::CurrentEaselSlot(), 1);
    EXPECT_NEAR(HandleAngle(), -45, 0.01f);
    EXPECT_EQ(lever->InteractVerb(), game::Localizer::GetText("use"));
    EXPECT_FALSE(lever->MustBeFacing());
    const struct {
        int slot;
        float angle;
    } angles[] = {{1, -45}, {2, 45}, {3, 135}, {0, 135}, {4, 135}};
    for (const auto& c : angles) EXPECT_EQ(EaselLever::RotationForEaselSlot(c.slot), c.angle) << c.slot;
}

TEST_F(EaselTest, ThreePullsVisitSlotsTwoThreeAndOneAsOneSequenceEach) {
    elevator->Move(true, true);
    Step(1.0 / 60.0, 90);
    ASSERT_FALSE(elevator->IsMoving());
    const struct {
        int slot;
        float angle;
    } visits[] = {{2, 45}, {3, 135}, {1, -45}};
    for (const auto& v : visits) {
        SCOPED_TRACE(v.slot);
        lever->Interact();
        EXPECT_EQ(EaselPaintingCanvas::CurrentEaselSlot(), v.slot) << "the slot is taken at once";
        EXPECT_TRUE(lever->IsMoving());
        EXPECT_FALSE(lever->Interactable());
        EXPECT_FALSE(easel->Interactable());
        // A second pull during the sequence changes nothing.
        lever->Interact();
        EXPECT_EQ(EaselPaintingCanvas::CurrentEaselSlot(), v.slot);

        // The handle turns first, then the easel goes down and comes back up.
        Step(1.0 / 60.0, 31);
        EXPECT_NEAR(HandleAngle(), v.angle, 0.01f);
        float lowest = 0;
        int frames = 0;
        while (lever->IsMoving() && frames++ < 600) {
            Step();
            lowest = std::min(lowest, elevator->mainTransform->localPosition().y);
        }
        EXPECT_FALSE(lever->IsMoving());
        EXPECT_NEAR(lowest, elevator->downLocalPos.y, 0.01f) << "the easel went all the way down";
        EXPECT_NEAR(elevator->mainTransform->localPosition().y, 0, 1e-4f) << "and came back up";
        EXPECT_TRUE(lever->Interactable());
        EXPECT_TRUE(easel->Interactable());
    }
}

TEST_F(EaselTest, WalkingAwayDuringAPullDoesNotInterruptIt) {
    engine::GameObject* body = engine::GameObject::Create("Player Body");
    game::PlayerBody::Track(body->transform());
    body->transform()->SetPosition({3, 0, 4});  // d² = 25: near
    Step(1.0 / 60.0, 90);
    ASSERT_TRUE(elevator->isUp);
    ASSERT_FALSE(elevator->IsMoving());

    lever->Interact();
    Step(1.0 / 60.0, 40);  // the handle has turned; the easel is on its way down
    ASSERT_TRUE(elevator->IsMovingUnstoppable());
    body->transform()->SetPosition({30, 0, 0});  // far away
    int frames = 0;
    while (lever->IsMoving() && frames++ < 600) Step();
    EXPECT_EQ(EaselPaintingCanvas::CurrentEaselSlot(), 2);
    EXPECT_NEAR(elevator->mainTransform->localPosition().y, 0, 1e-4f) << "the sequence ended with the easel up";
    // Only the next proximity check sinks it.
    Step();
    EXPECT_FALSE(elevator->isUp);
    EXPECT_TRUE(elevator->IsMoving());
    EXPECT_FALSE(elevator->IsMovingUnstoppable());
}

TEST_F(EaselTest, TheLiftRisesForANearPlayerAndSinksForAFarOne) {
    EXPECT_FALSE(elevator->isUp);
    engine::GameObject* body = engine::GameObject::Create("Player Body");
    game::PlayerBody::Track(body->transform());
    body->transform()->SetPosition({17.4f, 5, 0});  // d² = 302.8: just out of reach
    Step(1.0 / 60.0, 5);
    EXPECT_FALSE(elevator->IsMoving());
    body->transform()->SetPosition({17.2f, 5, 0});  // 295.8: in reach, whatever the height
    Step();
    EXPECT_TRUE(elevator->isUp);
    EXPECT_TRUE(elevator->IsMoving());
    EXPECT_FALSE(easel->Interactable()) << "not while the lift moves";
    // Half way up the player turns back: the stoppable move gives way to the sink.
    Step(1.0 / 60.0, 30);
    const float halfWay = elevator->mainTransform->localPosition().y;
    EXPECT_GT(halfWay, elevator->downLocalPos.y + 1);
    body->transform()->SetPosition({0, 0, 40});
    Step();
    EXPECT_FALSE(elevator->isUp);
    Step(1.0 / 60.0, 70);
    EXPECT_FALSE(elevator->IsMoving());
    EXPECT_NEAR(elevator->mainTransform->localPosition().y, elevator->downLocalPos.y, 1e-4f);

    // An unstoppable move ignores every request until it has ended.
    game::PlayerBody::Track(nullptr);
    int ended = 0;
    EXPECT_TRUE(elevator->Move(true, false, [&] { ++ended; }));
    EXPECT_FALSE(elevator->Move(false, true));
    EXPECT_FALSE(elevator->Move(false, false));
    Step(1.0 / 60.0, 70);
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(elevator->mainTransform->localPosition().y, 0, 1e-4f);
}

TEST_F(EaselTest, TheOverlayDarkensOverTheLastStretchDown) {
    const struct {
        float height, alpha;
    } cases[] = {{0, 0}, {-7.5f, 0}, {-7.85f, 0.5f}, {-8.2f, 1}, {-8.6f, 1}, {-3, 0}};
    for (const auto& c : cases) EXPECT_NEAR(EaselElevator::BlackAlphaForHeight(c.height), c.alpha, 1e-4f) << c.height;
    // The sunk lift is hidden under it; once it is clear it is not drawn at all.
    Step();
    EXPECT_NEAR(elevator->blackRenderer->color.a, 1, 1e-4f);
    elevator->Move(true, true);
    Step(1.0 / 60.0, 70);
    EXPECT_NEAR(elevator->blackRenderer->color.a, 0, 1e-4f);
    EXPECT_FALSE(elevator->blackRenderer->enabled());
}

}  // namespace

namespace {

TEST_F(EaselTest, UsingTheLeverPullsItWhenItCanBeUsed) {
    game::EaselLever::RegisterInteraction();
    game::Player* player = game::PlayerBuilder::Build(engine::SceneManager::GetActiveScene(), game::PlayerBuildOptions{});
    ASSERT_NE(player, nullptr);
    player->InteractWithObject(lever);
    EXPECT_EQ(EaselPaintingCanvas::CurrentEaselSlot(), 2);
    EXPECT_TRUE(player->HasControl()) << "a pull takes no mode";
    player->InteractWithObject(lever);
    EXPECT_EQ(EaselPaintingCanvas::CurrentEaselSlot(), 2) << "not again during the sequence";
    int frames = 0;
    while (lever->IsMoving() && frames++ < 600) Step();

    // While the easel's painting is on its way the lever stays where it is.
    LogIn({});
    easel->SubmitDrawing(easel->GetCanvasTexture(), nullptr);
    ASSERT_TRUE(easel->IsUploading());
    player->InteractWithObject(lever);
    EXPECT_EQ(EaselPaintingCanvas::CurrentEaselSlot(), 2);
    EXPECT_FALSE(lever->IsMoving());
}

}  // namespace
