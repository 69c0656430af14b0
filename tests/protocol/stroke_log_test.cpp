// The stroke log's layout: every operation kind survives a round trip exactly, and the
// reader refuses what a server must not store (wrong version, values out of range, a
// log cut short or padded) with a message and the byte where it stopped.
#include "protocol/stroke_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace protocol {
namespace {

StrokeOp Op(StrokeOpKind kind) {
    StrokeOp op;
    op.kind = kind;
    op.stepMs = 40;
    return op;
}

StrokeLog SampleLog() {
    StrokeLog log;
    log.imageSha256 = Sha256("a picture");
    StrokeOp start = Op(StrokeOpKind::Start);
    start.source = StartSource::StepOne;
    start.ref = "8401877_1766430000_2";
    start.stepMs = 0;
    log.ops.push_back(start);

    StrokeOp stroke = Op(StrokeOpKind::Stroke);
    stroke.color = {200, 30, 40, 255};
    stroke.size = 1200;
    stroke.tip = 3;
    stroke.dabs = {{0, {100, 65000}, 255}, {16, {0, 65535}, 128}, {33, {65535, 0}, 7}, {16, {65535, 0}, 0}};
    log.ops.push_back(stroke);

    StrokeOp even = Op(StrokeOpKind::Stroke);  // full pressure throughout: no pressure bytes
    even.dabs = {{0, {30000, 30000}, 255}, {16, {30010, 29990}, 255}};
    log.ops.push_back(even);

    StrokeOp line = Op(StrokeOpKind::Line);
    line.color = {0, 0, 0, 255};
    line.size = 65535;
    line.tip = 63;
    line.from = {0, 0};
    line.to = {65535, 65535};
    log.ops.push_back(line);

    StrokeOp fill = Op(StrokeOpKind::Fill);
    fill.color = {1, 2, 3, 4};
    fill.pattern = 5;
    fill.invert = true;
    fill.global = true;
    fill.from = {32768, 1};
    log.ops.push_back(fill);

    StrokeOp shape = Op(StrokeOpKind::ShapeFill);
    shape.color = {9, 9, 9, 255};
    shape.pattern = 0;
    shape.outline = {{10, 10}, {60000, 10}, {60000, 60000}, {10, 60000}};
    log.ops.push_back(shape);

    for (StrokeOpKind kind : {StrokeOpKind::Undo, StrokeOpKind::Redo, StrokeOpKind::Flip, StrokeOpKind::Clear})
        log.ops.push_back(Op(kind));
    log.ops.back().stepMs = MAX_STROKE_STEP_MS;
    return log;
}

TEST(StrokeLogTest, EveryOperationKindRoundTripsExactly) {
    const StrokeLog log = SampleLog();
    const std::string bytes = EncodeStrokeLog(log);
    StrokeLogError error;
    const auto back = DecodeStrokeLog(bytes, &error);
    ASSERT_TRUE(back) << error.message << " at " << error.offset;
    EXPECT_EQ(*back, log);
    EXPECT_TRUE(StrokeLogMatchesImage(*back, "a picture"));
    EXPECT_FALSE(StrokeLogMatchesImage(*back, "another picture"));

    // An empty log (nothing painted yet) is a log too.
    const auto empty = DecodeStrokeLog(EncodeStrokeLog(StrokeLog{}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->ops.empty());
}

TEST(StrokeLogTest, DabsCostAFewBytesEach) {
    StrokeLog log;
    StrokeOp stroke = Op(StrokeOpKind::Stroke);
    for (int i = 0; i < 1000; ++i) stroke.dabs.push_back({16, {static_cast<uint16_t>(20000 + i * 20), 30000}, 255});
    log.ops.push_back(stroke);
    // Small steps between neighbouring dabs: one byte of time, two of position.
    EXPECT_LE(EncodeStrokeLog(log).size(), 3000u + 64u);
}

// Writes `log`, lets `spoil` change one byte of the result and expects a refusal.
struct Spoiled {
    const char* name;
    std::function<void(StrokeLog&)> edit;   // a value out of range, written as it stands
    std::function<void(std::string&)> bytes;  // or bytes changed after writing
    const char* message;                      // part of the reader's message
};

TEST(StrokeLogTest, RefusesLogsAServerMustNotStore) {
    const std::string good = EncodeStrokeLog(SampleLog());
    const size_t afterHeader = 4 + 1 + 2 + 2 + 32;
    const std::vector<Spoiled> cases = {
        {"not a log", nullptr, [](std::string& b) { b[0] = 'X'; }, "not a stroke log"},
        {"newer version", nullptr, [](std::string& b) { b[4] = 2; }, "version 2"},
        {"zero canvas", nullptr, [](std::string& b) { b[5] = b[6] = 0; }, "canvas size"},
        {"trailing bytes", nullptr, [](std::string& b) { b.push_back('\0'); }, "follow the last operation"},
        {"claims more ops", nullptr, [&](std::string& b) { b[afterHeader] = 120; }, ""},
        {"unknown kind", nullptr, [&](std::string& b) { b[afterHeader + 1] = 42; }, "unknown operation 42"},
        {"brush tip", [](StrokeLog& l) { l.ops[1].tip = MAX_BRUSH_TIPS; }, nullptr, "brush tip"},
        {"fill pattern", [](StrokeLog& l) { l.ops[4].pattern = 200; }, nullptr, "fill pattern"},
        {"long pause", [](StrokeLog& l) { l.ops[2].stepMs = MAX_STROKE_STEP_MS + 1; }, nullptr, "longer than an hour"},
        {"start later", [](StrokeLog& l) { std::swap(l.ops[0], l.ops[1]); }, nullptr, "first operation"},
        {"blank with id", [](StrokeLog& l) { l.ops[0].source = StartSource::Blank; }, nullptr, "blank start"},
        {"id characters", [](StrokeLog& l) { l.ops[0].ref = "../../etc"; }, nullptr, "character"},
        {"id too long", [](StrokeLog& l) { l.ops[0].ref = std::string(65, '1'); }, nullptr, "too long"},
        {"empty stroke", [](StrokeLog& l) { l.ops[1].dabs.clear(); }, nullptr, "no dabs"},
        {"two-point shape", [](StrokeLog& l) { l.ops[5].outline.resize(2); }, nullptr, "outline points"},
    };
    for (const Spoiled& c : cases) {
        std::string bytes = good;
        if (c.edit) {
            StrokeLog log = SampleLog();
            c.edit(log);
            bytes = EncodeStrokeLog(log);
        }
        if (c.bytes) c.bytes(bytes);
        StrokeLogError error;
        EXPECT_FALSE(DecodeStrokeLog(bytes, &error)) << c.name;
        EXPECT_NE(error.message.find(c.message), std::string::npos) << c.name << ": " << error.message;
    }
}

TEST(StrokeLogTest, APointStepThatLeavesTheCanvasIsRefused) {
    // Written by hand: a stroke whose second dab steps left of the canvas edge.
    StrokeLog log;
    StrokeOp stroke = Op(StrokeOpKind::Stroke);
    stroke.dabs = {{0, {5, 5}, 255}, {0, {0, 5}, 255}};
    log.ops.push_back(stroke);
    std::string bytes = EncodeStrokeLog(log);
    // The last two bytes are the second dab's steps: x by -5 (zigzag 9), y by 0.
    ASSERT_EQ(static_cast<uint8_t>(bytes[bytes.size() - 2]), 9);
    bytes[bytes.size() - 2] = 11;  // -6
    StrokeLogError error;
    EXPECT_FALSE(DecodeStrokeLog(bytes, &error));
    EXPECT_NE(error.message.find("outside the canvas"), std::string::npos) << error.message;
}

TEST(StrokeLogTest, EveryCutOfAGoodLogIsRefusedWithoutReadingPastTheEnd) {
    const std::string good = EncodeStrokeLog(SampleLog());
    for (size_t n = 0; n < good.size(); ++n) {
        StrokeLogError error;
        EXPECT_FALSE(DecodeStrokeLog(std::string_view(good).substr(0, n), &error)) << n;
        EXPECT_LE(error.offset, n);
    }
}

TEST(StrokeLogTest, OversizedLogsAreRefusedBeforeReading) {
    std::string huge = EncodeStrokeLog(SampleLog());
    huge.resize(MAX_STROKE_LOG_BYTES + 1);
    StrokeLogError error;
    EXPECT_TRUE(StrokeLogTooLarge(huge.size()));
    EXPECT_FALSE(DecodeStrokeLog(huge, &error));
    EXPECT_NE(error.message.find("larger than"), std::string::npos);
}

TEST(StrokeLogTest, CanvasUnitsClampAndRoundTrip) {
    EXPECT_EQ(ToCanvasUnits(-1.0f), 0);
    EXPECT_EQ(ToCanvasUnits(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(ToCanvasUnits(2.0f), 0xFFFF);
    EXPECT_EQ(ToCanvasUnits(0.5f), 32768);
    for (uint16_t u : {uint16_t(0), uint16_t(1), uint16_t(32767), uint16_t(65535)})
        EXPECT_EQ(ToCanvasUnits(FromCanvasUnits(u)), u);
}

}  // namespace
}  // namespace protocol
