// The recorder keeps the protocol's limits itself, so a log it writes is one a server
// accepts: steps are capped at the longest allowed pause, a stroke that reaches its dab
// limit is closed and a new one opened, and a log at its operation limit stops growing.
#include "game/painting/stroke_recorder.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Writing the test as a negated comparison sends NaN to 0 along with zero and negative spans. The
// cap is applied while the value is still a double, so a huge pause cannot overflow the cast to 32
// bits. For instance 0.0126 s becomes 12.6 and is stored as 13.
uint32_t Millis(double seconds) {
    if (!(seconds > 0)) return 0;
    const double ms = std::round(seconds * 1000.0);
    return static_cast<uint32_t>(std::min(ms, static_cast<double>(protocol::MAX_STROKE_STEP_MS)));
}

}  // namespace

StrokeRecorder::StrokeRecorder(Clock c) : clock(std::move(c)) {}

// Everything left from an earlier session is reset before the first Push: a `full` still set would
// make Push drop the Start operation, and a `lastOpSeconds` below 0 is what makes StepMs return 0
// for it.
void StrokeRecorder::Start(protocol::StartSource source, std::string ref) {
    log = {};
    openStroke.reset();
    full = false;
    lastOpSeconds = -1;
    protocol::StrokeOp op;
    op.kind = protocol::StrokeOpKind::Start;
    op.stepMs = StepMs();  // 0, and the clock starts here
    op.source = source;
    if (source != protocol::StartSource::Blank) {
        ref.resize(std::min(ref.size(), protocol::MAX_START_REF_LENGTH));
        op.ref = std::move(ref);
        // A source other than Blank needs a reference, so an empty one turns the operation into a
        // blank start.
        if (op.ref.empty()) op.source = protocol::StartSource::Blank;
    }
    Push(std::move(op));
}

// Appends to an existing log, so no second Start is written. The old image hash is cleared because
// it belongs to the earlier picture; Finish sets a new one. `full` is worked out again since the
// log may arrive already at its limit.
void StrokeRecorder::Continue(protocol::StrokeLog previous) {
    log = std::move(previous);
    log.imageSha256 = {};
    openStroke.reset();
    full = log.ops.size() >= protocol::MAX_STROKE_LOG_OPS;
    // The pause between the sessions is not part of the painting.
    lastOpSeconds = -1;
}

// Each call moves the mark the next step is measured from, so call it once per operation: a second
// call would measure only from the first.
uint32_t StrokeRecorder::StepMs() {
    const double now = clock();
    const uint32_t step = lastOpSeconds < 0 ? 0 : Millis(now - lastOpSeconds);
    lastOpSeconds = now;
    return step;
}

void StrokeRecorder::Push(protocol::StrokeOp op) {
    if (full) return;
    // Set by the operation that takes the last free place, which is itself still stored. With a
    // limit of 100, the 100th is kept and the 101st dropped.
    if (log.ops.size() + 1 >= protocol::MAX_STROKE_LOG_OPS) full = true;
    log.ops.push_back(std::move(op));
}

void StrokeRecorder::Simple(protocol::StrokeOpKind kind) {
    protocol::StrokeOp op;
    op.kind = kind;
    op.stepMs = StepMs();
    Push(std::move(op));
}

// The brush arguments count only when this dab opens a stroke; for later dabs of the same stroke
// only position and pressure are recorded.
void StrokeRecorder::AddDab(protocol::CanvasPoint at, uint8_t pressure, protocol::Rgba8 color, uint16_t size,
                            uint8_t tip) {
    if (full) return;
    const double now = clock();
    if (openStroke && openStroke->dabs.size() >= protocol::MAX_STROKE_DABS) EndStroke();
    if (!openStroke) {
        protocol::StrokeOp op;
        op.kind = protocol::StrokeOpKind::Stroke;
        op.stepMs = StepMs();
        op.color = color;
        op.size = size;
        op.tip = static_cast<uint8_t>(std::min<int>(tip, protocol::MAX_BRUSH_TIPS - 1));
        openStroke = std::move(op);
        // Makes the first dab's own step 0, as the wait before the stroke is already in the
        // operation's step.
        lastDabSeconds = now;
    }
    openStroke->dabs.push_back({Millis(now - lastDabSeconds), at, pressure});
    lastDabSeconds = now;
}

void StrokeRecorder::EndStroke() {
    if (!openStroke) return;
    Push(std::move(*openStroke));
    openStroke.reset();
}

void StrokeRecorder::DropStroke() { openStroke.reset(); }

void StrokeRecorder::Line(protocol::CanvasPoint from, protocol::CanvasPoint to, protocol::Rgba8 color, uint16_t size,
                          uint8_t tip) {
    protocol::StrokeOp op;
    op.kind = protocol::StrokeOpKind::Line;
    op.stepMs = StepMs();
    op.from = from;
    op.to = to;
    op.color = color;
    op.size = size;
    op.tip = static_cast<uint8_t>(std::min<int>(tip, protocol::MAX_BRUSH_TIPS - 1));
    Push(std::move(op));
}

void StrokeRecorder::Fill(protocol::CanvasPoint at, protocol::Rgba8 color, uint8_t pattern, bool invert, bool global) {
    protocol::StrokeOp op;
    op.kind = protocol::StrokeOpKind::Fill;
    op.stepMs = StepMs();
    // The point where the fill begins travels in `from`, which is where StrokeReplayer reads it.
    op.from = at;
    op.color = color;
    op.pattern = static_cast<uint8_t>(std::min<int>(pattern, protocol::MAX_FILL_PATTERNS - 1));
    op.invert = invert;
    op.global = global;
    Push(std::move(op));
}

void StrokeRecorder::ShapeFill(std::vector<protocol::CanvasPoint> outline, protocol::Rgba8 color, uint8_t pattern,
                               bool invert) {
    // Leaving before StepMs keeps the time mark where it was, so the time before an ignored
    // outline counts towards the next operation.
    if (outline.size() < 3) return;  // nothing is filled from fewer points
    if (outline.size() > protocol::MAX_SHAPE_POINTS) outline.resize(protocol::MAX_SHAPE_POINTS);
    protocol::StrokeOp op;
    op.kind = protocol::StrokeOpKind::ShapeFill;
    op.stepMs = StepMs();
    op.outline = std::move(outline);
    op.color = color;
    op.pattern = static_cast<uint8_t>(std::min<int>(pattern, protocol::MAX_FILL_PATTERNS - 1));
    op.invert = invert;
    Push(std::move(op));
}

// Works on a copy: an open stroke is added to the returned log only, and recording can go on
// afterwards with that stroke still open.
protocol::StrokeLog StrokeRecorder::Finish(std::string_view rgbaPixels) const {
    protocol::StrokeLog closed = log;
    if (openStroke) closed.ops.push_back(*openStroke);
    closed.imageSha256 = protocol::Sha256(rgbaPixels);
    return closed;
}

}  // namespace game
