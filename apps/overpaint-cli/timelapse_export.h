// Rendering a painting's timelapse into a file without a window: the stroke logs replay
// through the game's own stroke engine on an off-screen GL context, and the canvas is
// written as a frame at a steady rate of the sped-up painting time. The first painter's
// part plays from a blank canvas, the second painter's over the step-one picture; each
// part ends on the picture that was uploaded and is held a moment, so a log that stops
// early still ends where the painting is.
#pragma once

#include <functional>
#include <optional>

#include "apps/overpaint-cli/cli_session.h"
#include "engine/base/result.h"
#include "engine/render/texture.h"
#include "engine/video/video_writer.h"
#include "protocol/stroke_log.h"

namespace cli {

struct TimelapseParts {
    std::optional<protocol::StrokeLog> first, second;  // the second only for a completed painting
    engine::Texture2DPtr stepOne;   // the step-one picture (for a single picture, the painting)
    engine::Texture2DPtr finished;  // the painting as it hangs
    bool twoParts = false;
};

struct TimelapseOptions {
    int framesPerSecond = 15;
    double speed = 8;           // painting seconds per second of video
    double longestPause = 1.0;  // painting seconds a pause is shortened to
    double holdSeconds = 1.0;   // each part's finished picture stays this long
};

// Writes every frame to `writer` (opened for 512 x 512); `progress` hears 0..1.
engine::Status RenderTimelapse(CliSession& session, const TimelapseParts& parts, engine::VideoWriter& writer,
                               const TimelapseOptions& options, const std::function<void(double)>& progress);

}  // namespace cli
