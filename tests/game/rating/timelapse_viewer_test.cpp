// Watching a painting being made in rating mode, against the fake server holding its two
// stroke logs: the watch button shows only for a painting that has them, the parts play
// in turn with the painter of each named, pause holds the picture, speed steps through
// 1x to 16x, skip ends a part (and cuts the title card short), and closing or leaving the
// mode gives the canvas its own picture back. Bakes run on the headless GL context.
#include <gtest/gtest.h>

#include "game/rating/timelapse_viewer.h"
#include "protocol/stroke_log.h"
#include "tests/game/rating/rating_fixture.h"
#include "tests/support/render_fixture.h"

namespace {

using game::TimelapsePhase;

std::string OneStrokeLog(int dabs, uint32_t stepMs) {
    protocol::StrokeLog log;
    protocol::StrokeOp stroke;
    stroke.kind = protocol::StrokeOpKind::Stroke;
    stroke.stepMs = stepMs;
    stroke.color = {10, 10, 10, 255};
    stroke.size = 3000;
    for (int i = 0; i < dabs; ++i)
        stroke.dabs.push_back({100, {static_cast<uint16_t>(10000 + i * 1500), 30000}, 255});
    log.ops = {stroke, stroke};
    return protocol::EncodeStrokeLog(log);
}

class TimelapseViewerTest : public ratingtest::RatingTest {
protected:
    void SetUp() override {
        ASSERT_NE(rendertest::SharedGraphics(), nullptr);
        RatingTest::SetUp();
        server.SetRoute([this](const nettest::Request& r) {
            if (r.path == std::string("/api/strokelog/") + ratingtest::PAINTING_ID + "/1" && withLogs)
                return nettest::Reply{200, OneStrokeLog(20, 800)};
            if (r.path == std::string("/api/strokelog/") + ratingtest::PAINTING_ID && withLogs)
                return nettest::Reply{200, OneStrokeLog(10, 500)};
            if (r.path.rfind("/api/strokelog/", 0) == 0) return nettest::Reply{404, "no stroke log"};
            return nettest::Reply{200, "true"};
        });
        viewer = game::TimelapseViewer::Build();
        ui->timelapseViewer = engine::Ref<game::TimelapseViewer>(viewer);
    }
    bool WatchOffered() {
        for (int i = 0; i < 600; ++i) {
            if (Shown(ui->watchButton)) return true;
            Frames(1);
        }
        return false;
    }
    bool RunUntilPhase(TimelapsePhase phase, int limit = 1200) {
        for (int i = 0; i < limit && viewer->Phase() != phase; ++i) Frames(1);
        return viewer->Phase() == phase;
    }
    bool withLogs = true;
    game::TimelapseViewer* viewer = nullptr;
};

TEST_F(TimelapseViewerTest, APaintingWithoutLogsOffersNoWatch) {
    withLogs = false;
    EnterAndSettle();
    Frames(120);
    EXPECT_FALSE(Shown(ui->watchButton));
}

TEST_F(TimelapseViewerTest, PartsPlayInTurnAndPauseSpeedSkipAndCloseDoWhatTheySay) {
    EnterAndSettle();
    ASSERT_TRUE(WatchOffered()) << "a painting with logs offers the watch";
    ui->Watch();
    EXPECT_EQ(viewer->Phase(), TimelapsePhase::FirstPart);
    EXPECT_EQ(viewer->PainterShown(), "alice");
    EXPECT_FALSE(PanelShown()) << "the rating panel steps aside";
    EXPECT_NE(ShownTexture(), mainTex) << "the first part starts from a blank canvas";

    // Speed steps 4 -> 8 -> 16 -> 1 -> 2 -> 4.
    for (float expected : {8.0f, 16.0f, 1.0f, 2.0f, 4.0f}) {
        viewer->NextSpeed();
        EXPECT_EQ(viewer->Speed(), expected);
    }

    // Paused, nothing moves on however long it waits.
    Frames(30);
    viewer->TogglePause();
    const engine::Texture2DPtr held = ShownTexture();
    Frames(240);
    EXPECT_TRUE(viewer->Paused());
    EXPECT_EQ(viewer->Phase(), TimelapsePhase::FirstPart);
    EXPECT_EQ(ShownTexture(), held);
    viewer->TogglePause();

    // Skip ends the part on the step-one picture; the card names the second painter.
    viewer->Skip();
    EXPECT_EQ(viewer->Phase(), TimelapsePhase::TitleCard);
    EXPECT_EQ(ShownTexture(), originalTex);
    EXPECT_EQ(viewer->PainterShown(), "bob");
    viewer->Skip();
    ASSERT_TRUE(RunUntilPhase(TimelapsePhase::SecondPart, 5));
    ASSERT_TRUE(RunUntilPhase(TimelapsePhase::Done)) << "the second part plays to its end";
    EXPECT_EQ(ShownTexture(), mainTex) << "and ends on the painting as it hangs";

    viewer->Close();
    EXPECT_EQ(viewer->Phase(), TimelapsePhase::Idle);
    EXPECT_EQ(ShownTexture(), mainTex);
    EXPECT_TRUE(PanelShown()) << "the rating panel comes back";
}

TEST_F(TimelapseViewerTest, LeavingRatingModeMidWatchGivesTheCanvasItsPictureBack) {
    EnterAndSettle();
    ASSERT_TRUE(WatchOffered());
    ui->Watch();
    Frames(20);
    ASSERT_NE(ShownTexture(), mainTex);
    ui->Exit();
    Frames(120);
    EXPECT_EQ(viewer->Phase(), TimelapsePhase::Idle);
    EXPECT_EQ(ShownTexture(), mainTex);
    EXPECT_FALSE(rating->InRatingMode());
}

}  // namespace
