/*
 * Replays a log by spending a budget of painting time on it. Advance adds to the budget and hands
 * operations in order to Apply, which pays for each recorded step and then drives the
 * DrawingSystem. When the budget runs short Apply returns false, and `opIndex`, `dabIndex` and
 * `opStarted` keep the place so the next call resumes there. No new operation begins while the
 * drawing system is still writing, so Advance has to be called repeatedly until Finished.
 */
#include "game/painting/stroke_replayer.h"

#include <algorithm>

#include "engine/math/color.h"
#include "game/painting/drawing_system.h"
#include "game/painting/drawing_util.h"

namespace game {

namespace {

engine::Color ColorOf(protocol::Rgba8 c) { return engine::Color32(c.r, c.g, c.b, c.a).ToColor(); }

// Moves the origin from the canvas corner to its centre: a converted coordinate of 0.5 becomes 0.
engine::Vector2 LocalOf(protocol::CanvasPoint p) {
    return {protocol::FromCanvasUnits(p.x) - 0.5f, protocol::FromCanvasUnits(p.y) - 0.5f};
}

}  // namespace

StrokeReplayer::StrokeReplayer(DrawingSystem& d, protocol::StrokeLog l) : drawing(d), log(std::move(l)) {}

// The index passes the end as soon as the last operation is applied, while its bake may still be
// running, so both are checked.
bool StrokeReplayer::Finished() const { return opIndex >= log.ops.size() && !drawing.IsWriting(); }

// The cap applies to each step on its own, not to the sum. With a longest pause of 2 s, steps of
// 500 and 9000 ms count as 500 + 2000, giving 2.5 s.
double StrokeReplayer::Duration(const protocol::StrokeLog& log, double longestPause) {
    const double capMs = longestPause > 0 ? longestPause * 1000.0 : 0;
    auto step = [capMs](uint32_t ms) { return capMs > 0 ? std::min<double>(ms, capMs) : ms; };
    double ms = 0;
    for (const protocol::StrokeOp& op : log.ops) {
        ms += step(op.stepMs);
        for (const protocol::StrokeDab& dab : op.dabs) ms += step(dab.stepMs);
    }
    return ms / 1000.0;
}

void StrokeReplayer::Advance(double seconds) {
    available += std::max(seconds, 0.0);
    while (opIndex < log.ops.size() && !drawing.IsWriting()) {
        // Unspent time stays in `available`, so short frames add up. A 50 ms step at 16 ms a frame
        // falls due on the fourth call, with 14 ms left over.
        if (!Apply(log.ops[opIndex])) return;
        ++opIndex;
        dabIndex = 0;
        opStarted = false;
    }
    // Time does not pile up while a bake holds the replay back or after the end.
    if (drawing.IsWriting() || opIndex >= log.ops.size()) available = std::min(available, 0.1);
}

bool StrokeReplayer::Apply(const protocol::StrokeOp& op) {
    using Kind = protocol::StrokeOpKind;
    auto spend = [this](uint32_t stepMs) {
        if (skipping) return true;  // Elapsed() jumps to the end once finished
        const double ms = longestPauseMs > 0 ? std::min<double>(stepMs, longestPauseMs) : stepMs;
        if (available * 1000.0 < ms) return false;
        available -= ms / 1000.0;
        // Counts the shortened time, so that Elapsed runs on the same scale as Duration.
        spentMs += ms;
        return true;
    };
    // A stroke can take many calls; the flag keeps its opening step from being paid for again on
    // each.
    if (!opStarted) {
        if (!spend(op.stepMs)) return false;
        opStarted = true;
    }
    switch (op.kind) {
        case Kind::Start: break;
        case Kind::Stroke: {
            // Set again on every resumed call, as nothing about the brush is kept between calls
            // except the dab index.
            drawing.SetBrushColor(ColorOf(op.color));
            drawing.SetBrushTexIndex(op.tip);
            const float size = drawing.WorldWidthOfCanvasUnits(op.size);
            const engine::Quaternion rotation = drawing.CanvasRotation();
            while (dabIndex < op.dabs.size()) {
                const protocol::StrokeDab& dab = op.dabs[dabIndex];
                // The first dab is due as soon as the operation's own step is paid. A false return
                // here leaves `dabIndex` on the unpaid dab.
                if (dabIndex > 0 && !spend(dab.stepMs)) return false;
                // Pressure scales the width linearly: 255 gives the full size, 128 about half.
                drawing.PlaceDab(drawing.WorldAtCanvasUnits(dab.at), rotation, size * (dab.pressure / 255.0f));
                ++dabIndex;
            }
            // Reached only once every dab is down, so a stroke is baked once and whole.
            drawing.WriteBrushesToTexture();
            break;
        }
        case Kind::Line: {
            drawing.SetBrushColor(ColorOf(op.color));
            drawing.StartLineAt(drawing.WorldAtCanvasUnits(op.from));
            if (engine::LineRenderer* line = drawing.lineBrush.Get()) {
                line->SetPosition(1, drawing.WorldAtCanvasUnits(op.to));
                line->startWidth = line->endWidth = drawing.WorldWidthOfCanvasUnits(op.size);
            }
            drawing.FinishLineMode();
            break;
        }
        case Kind::Fill: {
            // These two flags belong to the drawing system, so their values are put back after the
            // fill and the logged ones do not linger.
            const bool global = drawing.globalFill, invert = drawing.invertPattern;
            drawing.SetBrushColor(ColorOf(op.color));
            drawing.SetFillTexIndex(op.pattern);
            drawing.globalFill = op.global;
            drawing.invertPattern = op.invert;
            const engine::Vector2 at = LocalOf(op.from);
            drawing.PaintBucketFill({at.x, at.y, 0});
            drawing.globalFill = global;
            drawing.invertPattern = invert;
            break;
        }
        case Kind::ShapeFill: {
            const bool invert = drawing.invertPattern;
            drawing.SetBrushColor(ColorOf(op.color));
            drawing.SetFillTexIndex(op.pattern);
            drawing.invertPattern = op.invert;
            std::vector<engine::Vector2> outline;
            outline.reserve(op.outline.size());
            for (protocol::CanvasPoint p : op.outline) outline.push_back(LocalOf(p));
            drawing.BakeShapeFill(std::move(outline));
            drawing.invertPattern = invert;
            break;
        }
        case Kind::Undo: drawing.Undo(); break;
        case Kind::Redo: drawing.Redo(); break;
        case Kind::Flip: drawing.FlipCanvas(); break;
        case Kind::Clear: {
            // The old texture goes into the history before it is replaced, so that an Undo later
            // in the log can bring the drawing back.
            drawing.GetUndoSystem().AddUndoState(drawing.currentTex, false);
            drawing.WriteTexToCurrentCanvas(DrawingUtil::NewBlankTex());
            break;
        }
    }
    return true;
}

}  // namespace game
