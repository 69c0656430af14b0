// StrokeRecorder: writes the stroke log of one painting session as the player paints, in
// canvas units, with the time of each operation, so the painting can be replayed later
// (StrokeReplayer). It holds no engine state: the painting mode tells it what happened.
// Depends on the protocol's stroke log only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/stroke_log.h"

namespace game {

class StrokeRecorder {
public:
    // Seconds on any steady clock; the painting mode gives it the engine's real time.
    using Clock = std::function<double()>;
    explicit StrokeRecorder(Clock clock);

    // A new log starting from a blank canvas, a draft or a step-one painting. A draft
    // whose own log is known continues that log instead (Continue).
    void Start(protocol::StartSource source, std::string ref = {});
    void Continue(protocol::StrokeLog previous);

    // A freehand stroke: the first dab opens it with the brush as it is, EndStroke closes
    // it when it is baked, DropStroke forgets it when it is thrown away.
    void AddDab(protocol::CanvasPoint at, uint8_t pressure, protocol::Rgba8 color, uint16_t size, uint8_t tip);
    void EndStroke();
    void DropStroke();

    void Line(protocol::CanvasPoint from, protocol::CanvasPoint to, protocol::Rgba8 color, uint16_t size, uint8_t tip);
    void Fill(protocol::CanvasPoint at, protocol::Rgba8 color, uint8_t pattern, bool invert, bool global);
    void ShapeFill(std::vector<protocol::CanvasPoint> outline, protocol::Rgba8 color, uint8_t pattern, bool invert);
    void Undo() { Simple(protocol::StrokeOpKind::Undo); }
    void Redo() { Simple(protocol::StrokeOpKind::Redo); }
    void Flip() { Simple(protocol::StrokeOpKind::Flip); }
    void Clear() { Simple(protocol::StrokeOpKind::Clear); }

    // The log so far; an open stroke is not in it yet.
    const protocol::StrokeLog& Log() const { return log; }
    // The log closed on the picture it ends in (the hash of its RGBA pixels, bottom row
    // first, set), ready to send.
    protocol::StrokeLog Finish(std::string_view rgbaPixels) const;
    // Whether the log has reached a limit and stopped taking operations; what it holds
    // still replays, and the replay then ends on the uploaded image.
    bool Full() const { return full; }

private:
    uint32_t StepMs();
    void Push(protocol::StrokeOp op);
    void Simple(protocol::StrokeOpKind kind);

    Clock clock;
    protocol::StrokeLog log;
    std::optional<protocol::StrokeOp> openStroke;
    double lastOpSeconds = -1;   // when the previous operation began
    double lastDabSeconds = 0;
    bool full = false;
};

}  // namespace game
