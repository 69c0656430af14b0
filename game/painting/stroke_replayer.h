// StrokeReplayer: plays a stroke log back through the painting mode's own stroke engine,
// so a replay bakes exactly what painting baked. Dabs appear at the pace they were
// painted (scaled by the caller's speed) and each stroke is baked when its last dab is
// down; the next operation waits for that bake. The caller prepares the starting picture
// (blank, the draft or the step-one image) as the current canvas texture before playing.
// Main thread only. Depends on the painting mode and the protocol's stroke log.
#pragma once

#include <cstddef>

#include "protocol/stroke_log.h"

namespace game {

class DrawingSystem;

class StrokeReplayer {
public:
    StrokeReplayer(DrawingSystem& drawing, protocol::StrokeLog log);

    // Moves the replay on by `seconds` of the painting's own time and applies what falls
    // due. Bakes take frames, so call it once per frame.
    void Advance(double seconds);
    // From now on every operation is applied as soon as the previous bake is done.
    void SkipToEnd() { skipping = true; }
    // Pauses longer than this (between operations or within a stroke) are shortened to it:
    // a painter who stopped for tea need not be watched sitting still.
    void SetLongestPause(double seconds) { longestPauseMs = seconds > 0 ? seconds * 1000.0 : 0; }
    bool Finished() const;
    size_t OpIndex() const { return opIndex; }
    const protocol::StrokeLog& Log() const { return log; }
    // The painting time the whole log spans, in seconds, pauses shortened as set.
    double Duration() const { return Duration(log, longestPauseMs / 1000.0); }
    // The same for any log, pauses shortened to `longestPause` seconds (0: as painted).
    static double Duration(const protocol::StrokeLog& log, double longestPause);
    // The painting time replayed so far, in seconds (all of it once finished).
    double Elapsed() const { return Finished() ? Duration() : spentMs / 1000.0; }

private:
    // Applies the op at opIndex as far as the time allows; true once it is done.
    bool Apply(const protocol::StrokeOp& op);

    DrawingSystem& drawing;
    protocol::StrokeLog log;
    size_t opIndex = 0;
    size_t dabIndex = 0;
    bool opStarted = false;
    bool skipping = false;
    double available = 0;  // seconds of painting time not yet spent
    double longestPauseMs = 0;  // 0: every pause as painted
    double spentMs = 0;
};

}  // namespace game
