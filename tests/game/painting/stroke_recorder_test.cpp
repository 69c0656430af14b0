// The recorder's bookkeeping on a manual clock: operation and dab steps in milliseconds,
// the protocol's limits kept as it records (so every log it writes is one a server
// accepts), dropped strokes, and a continued draft.
#include "game/painting/stroke_recorder.h"

#include <gtest/gtest.h>

namespace {

using protocol::StrokeOpKind;

struct Fixture {
    double now = 100.0;
    game::StrokeRecorder recorder{[this] { return now; }};
    void Dab(uint16_t x) { recorder.AddDab({x, 100}, 255, {1, 2, 3, 255}, 500, 2); }
};

TEST(StrokeRecorderTest, StepsAreMillisecondsSinceThePreviousOperationAndDab) {
    Fixture f;
    f.recorder.Start(protocol::StartSource::Blank);
    f.now += 1.5;
    f.Dab(10);
    f.now += 0.016;
    f.Dab(20);
    f.now += 0.034;
    f.Dab(30);
    f.recorder.EndStroke();
    f.now += 7200;  // two hours away: capped at the longest pause a log may hold
    f.recorder.Undo();
    const auto& ops = f.recorder.Log().ops;
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].kind, StrokeOpKind::Start);
    EXPECT_EQ(ops[0].stepMs, 0u);
    EXPECT_EQ(ops[1].kind, StrokeOpKind::Stroke);
    EXPECT_EQ(ops[1].stepMs, 1500u);
    ASSERT_EQ(ops[1].dabs.size(), 3u);
    EXPECT_EQ(ops[1].dabs[0].stepMs, 0u);
    EXPECT_EQ(ops[1].dabs[1].stepMs, 16u);
    EXPECT_EQ(ops[1].dabs[2].stepMs, 34u);
    EXPECT_EQ(ops[1].tip, 2);
    EXPECT_EQ(ops[2].stepMs, protocol::MAX_STROKE_STEP_MS);
    EXPECT_TRUE(protocol::DecodeStrokeLog(protocol::EncodeStrokeLog(f.recorder.Log())));
}

TEST(StrokeRecorderTest, KeepsTheLimitsAServerChecks) {
    Fixture f;
    f.recorder.Start(protocol::StartSource::StepOne, std::string(100, '7'));  // an over-long id is cut
    EXPECT_EQ(f.recorder.Log().ops[0].ref.size(), protocol::MAX_START_REF_LENGTH);
    for (size_t i = 0; i < protocol::MAX_STROKE_DABS + 5; ++i) f.Dab(static_cast<uint16_t>(i % 1000));
    f.recorder.EndStroke();
    const auto& ops = f.recorder.Log().ops;
    ASSERT_EQ(ops.size(), 3u);  // the long stroke went in as two
    EXPECT_EQ(ops[1].dabs.size(), protocol::MAX_STROKE_DABS);
    EXPECT_EQ(ops[2].dabs.size(), 5u);
    f.recorder.ShapeFill({{1, 1}, {2, 2}}, {}, 0, false);  // too few points to fill anything
    f.recorder.Fill({5, 5}, {}, 250, false, false);        // pattern clamped into range
    EXPECT_EQ(f.recorder.Log().ops.size(), 4u);
    EXPECT_LT(f.recorder.Log().ops.back().pattern, protocol::MAX_FILL_PATTERNS);
    EXPECT_TRUE(protocol::DecodeStrokeLog(protocol::EncodeStrokeLog(f.recorder.Finish("png"))));

    game::StrokeRecorder full{[] { return 0.0; }};
    full.Start(protocol::StartSource::Blank);
    for (size_t i = 0; i < protocol::MAX_STROKE_LOG_OPS + 10; ++i) full.Flip();
    EXPECT_TRUE(full.Full());
    EXPECT_EQ(full.Log().ops.size(), protocol::MAX_STROKE_LOG_OPS);
}

TEST(StrokeRecorderTest, DroppedStrokesLeaveNoTraceAndFinishClosesAnOpenOne) {
    Fixture f;
    f.recorder.Start(protocol::StartSource::Blank);
    f.Dab(1);
    f.recorder.DropStroke();
    EXPECT_EQ(f.recorder.Log().ops.size(), 1u);
    f.Dab(2);
    const protocol::StrokeLog closed = f.recorder.Finish("image bytes");
    ASSERT_EQ(closed.ops.size(), 2u);
    EXPECT_TRUE(protocol::StrokeLogMatchesImage(closed, "image bytes"));
    EXPECT_EQ(f.recorder.Log().ops.size(), 1u);  // the recorder itself goes on

    // A draft continued later keeps its log; the time between sessions is not counted.
    game::StrokeRecorder later{[] { return 5000.0; }};
    later.Continue(closed);
    later.Flip();
    ASSERT_EQ(later.Log().ops.size(), 3u);
    EXPECT_EQ(later.Log().ops.back().stepMs, 0u);
    EXPECT_EQ(later.Log().imageSha256, (std::array<uint8_t, 32>{}));
}

}  // namespace
