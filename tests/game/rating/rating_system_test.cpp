// Rating mode's round as the player lives it: the glide in, when the mode starts reacting,
// every way out and what it leaves behind (status, dissolve, zoom, filter, pose), and the
// turns the round can take (leaving during the glide in, keys during the glide).
#include <gtest/gtest.h>

#include "engine/math/mathf.h"
#include "tests/game/rating/rating_fixture.h"

namespace {

using engine::Key;
using game::PaintingStatus;
using game::RatingPhase;
using ratingtest::RatingTest;

void ExpectNear(engine::Vector3 a, engine::Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST_F(RatingTest, GlidesInFrontOfThePaintingAndReactsOnlyOnceThere) {
    Enter();
    Frames(1);
    EXPECT_EQ(rating->Phase(), RatingPhase::GlidingIn);
    EXPECT_FALSE(rating->InRatingMode());
    EXPECT_TRUE(PanelShown());
    EXPECT_TRUE(ui->IsMoving());
    Frames(RatingTest::GLIDE_FRAMES);
    EXPECT_EQ(rating->Phase(), RatingPhase::Rating);
    EXPECT_TRUE(rating->InRatingMode());
    const engine::Transform& canvasT = *canvas->canvasT;
    ExpectNear(rig->position(), canvasT.position() - canvasT.forward() * 2.0f);
    // Squarely in front: the rig looks along the painting's forward axis.
    ExpectNear(rig->forward(), canvasT.forward());
    EXPECT_EQ(ui->mainContainer->anchoredPosition, engine::Vector2(0, 0));
}

TEST_F(RatingTest, CancelKeyIsIgnoredDuringTheGlideInAndLeavesWhenRating) {
    Enter();
    Frames(10);
    Tap(Key::Escape);
    Frames(RatingTest::GLIDE_FRAMES);
    ASSERT_EQ(rating->Phase(), RatingPhase::Rating);
    EXPECT_EQ(exits, 0);

    // Leaving from the original side still puts the finished painting back.
    Press(Key::C);
    ASSERT_EQ(ShownTexture(), originalTex);
    Tap(Key::Escape);
    EXPECT_FALSE(rating->InRatingMode());
    EXPECT_EQ(ShownTexture(), mainTex);
    Frames(RatingTest::GLIDE_FRAMES);
    EXPECT_EQ(rating->Phase(), RatingPhase::Idle);
    EXPECT_EQ(exits, 1);
    ExpectNear(rig->position(), RatingTest::RIG_START);
    EXPECT_FALSE(PanelShown());
}

TEST_F(RatingTest, LeavingDuringTheGlideInTurnsBackAndNeverStartsTheMode) {
    Enter();
    Frames(20);
    ui->exitButton->Press();
    for (int i = 0; i < 2 * RatingTest::GLIDE_FRAMES; ++i) {
        Frames(1);
        ASSERT_FALSE(rating->InRatingMode()) << "frame " << i;
    }
    EXPECT_EQ(rating->Phase(), RatingPhase::Idle);
    EXPECT_EQ(exits, 1);
    ExpectNear(rig->position(), RatingTest::RIG_START);
    EXPECT_FALSE(PanelShown());
}

TEST_F(RatingTest, LikeSendsLogsAndLeavesThePaintingViewOnly) {
    protocol::UserRecord me;
    me.username = "carol";
    me.id = "77";
    game::LoginManager::LogIn(me);
    EnterAndSettle();
    ASSERT_TRUE(Shown(ui->likeButton));
    ui->likeButton->Press();
    EXPECT_EQ(canvas->GetPaintingStatus(), PaintingStatus::CompleteViewOnly);
    EXPECT_TRUE(game::LikedPaintingLog::AlreadyLiked(ratingtest::PAINTING_ID));
    Settle();
    EXPECT_EQ(Sent("/api/likes/like/"),
              std::vector<std::string>{std::string("/api/likes/like/") + ratingtest::PAINTING_ID + "/77"});
    EXPECT_EQ(exits, 1);

    // Used again: viewable, but neither likeable nor reportable.
    EnterAndSettle();
    EXPECT_FALSE(Shown(ui->likeButton));
    EXPECT_FALSE(Shown(ui->reportButton));
}

TEST_F(RatingTest, LikeWithoutAnAccountIsSentWithoutAUser) {
    EnterAndSettle();
    ui->Like();
    Settle();
    EXPECT_EQ(Sent("/api/likes/like/"),
              std::vector<std::string>{std::string("/api/likes/like/") + ratingtest::PAINTING_ID});
}

TEST_F(RatingTest, LikeDuringTheSlideInIsIgnored) {
    Enter();
    Frames(5);
    ASSERT_TRUE(ui->IsMoving());
    ui->likeButton->Press();
    Settle();
    EXPECT_TRUE(Sent("/api/likes/").empty());
    EXPECT_EQ(canvas->GetPaintingStatus(), PaintingStatus::Complete);
    EXPECT_FALSE(game::LikedPaintingLog::AlreadyLiked(ratingtest::PAINTING_ID));
    EXPECT_EQ(rating->Phase(), RatingPhase::Rating);
}

TEST_F(RatingTest, ReportAsksFirstAndNoSendsNothing) {
    EnterAndSettle();
    ui->reportButton->Press();
    ASSERT_TRUE(ui->confirmModal->IsOpen());
    EXPECT_EQ(ui->confirmModal->confirmText->text(), game::Localizer::GetText("report"));
    EXPECT_FALSE(rating->InRatingMode());
    // The question holds the keys: neither cancel nor the flip acts.
    Tap(Key::Escape);
    Press(Key::C);
    EXPECT_EQ(rating->Phase(), RatingPhase::Rating);
    EXPECT_EQ(ShownTexture(), mainTex);
    Release(Key::C);

    ui->confirmModal->confirmNoButton->Press();
    EXPECT_TRUE(rating->InRatingMode());
    Settle();
    EXPECT_TRUE(Sent("/api/likes/").empty());
    EXPECT_EQ(canvas->GetPaintingStatus(), PaintingStatus::Complete);
    EXPECT_EQ(exits, 0);

    const auto materialBefore = canvas->canvasSpriteRenderer->sharedMaterial();
    ui->reportButton->Press();
    ui->confirmModal->confirmYesButton->Press();
    EXPECT_EQ(canvas->GetPaintingStatus(), PaintingStatus::CompleteViewOnly);
    // The dissolve back to the original has begun on a material of its own.
    EXPECT_NE(canvas->canvasSpriteRenderer->sharedMaterial(), materialBefore);
    Settle();
    EXPECT_EQ(Sent("/api/likes/dislike/"),
              std::vector<std::string>{std::string("/api/likes/dislike/") + ratingtest::PAINTING_ID});
    EXPECT_EQ(exits, 1);
}

TEST_F(RatingTest, ZoomingInPointFiltersAndLeavingResetsZoomAndFilter) {
    EnterAndSettle();
    ASSERT_EQ(ShownTexture()->filterMode, engine::FilterMode::Bilinear);
    zoom->SetZoomInt(3);
    EXPECT_EQ(ShownTexture()->filterMode, engine::FilterMode::Point);
    // The flip shows the other texture with the same filtering.
    Press(Key::C);
    EXPECT_EQ(ShownTexture(), originalTex);
    EXPECT_EQ(originalTex->filterMode, engine::FilterMode::Point);
    Release(Key::C);
    Tap(Key::Escape);
    EXPECT_EQ(zoom->ZoomInt(), 0);
    EXPECT_EQ(mainTex->filterMode, engine::FilterMode::Bilinear);
}

}  // namespace
