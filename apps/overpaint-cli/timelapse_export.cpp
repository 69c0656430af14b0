/*
 * Replays stroke logs through the game's drawing system and hands one 512 x 512 frame to the video
 * writer after each replay step. RenderTimelapse adds up the replay lengths for the progress
 * fraction, then runs a single Exporter over one or two parts. Both parts use the same drawing
 * system and the same running count of replayed seconds, so they must run in order: without a
 * step-one picture the second part starts from the texture the first one left as current. The
 * first frame that fails ends the export, and its status goes back to the caller.
 */
#include "apps/overpaint-cli/timelapse_export.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "game/gallery/painting_canvas.h"
#include "game/painting/drawing_system.h"
#include "game/painting/drawing_util.h"
#include "game/painting/stroke_engine_parts.h"
#include "game/painting/stroke_replayer.h"

namespace cli {

namespace {

// A canvas that only holds a picture: the stroke engine paints onto it.
class ExportCanvas final : public engine::Clonable<ExportCanvas, game::PaintingCanvas> {
public:
    game::PaintingStatus GetPaintingStatus() const override { return game::PaintingStatus::Blank; }
    void SetPaintingStatus(game::PaintingStatus) override {}
};

class Exporter {
public:
    // The total is raised to at least a thousandth of a second because Report divides by it, and
    // parts without logs add up to 0. Session, writer and options are kept as references and must
    // outlive the exporter.
    Exporter(CliSession& s, engine::VideoWriter& w, const TimelapseOptions& o, std::function<void(double)> p,
             double total)
        : session(s), writer(w), options(o), progress(std::move(p)), totalSeconds(std::max(total, 1e-3)) {
        engine::GameObject* canvasGo = engine::GameObject::Create("Timelapse Canvas");
        canvasGo->transform()->SetLocalScale({2, 2, 1});
        canvas = canvasGo->AddComponent<ExportCanvas>();
        canvas->canvasT = engine::Ref<engine::Transform>(canvasGo->transform());
        canvas->canvasSpriteRenderer =
            engine::Ref<engine::SpriteRenderer>(canvasGo->AddComponent<engine::SpriteRenderer>());
        drawing = game::BuildReplayStrokeEngine(*canvas);
    }

    engine::Status Part(const std::optional<protocol::StrokeLog>& log, engine::Texture2DPtr start,
                        engine::Texture2DPtr end) {
        // The drawing system is reused from part to part, so its undo states are dropped and begin
        // again with this part's opening picture, before the replayer touches anything.
        drawing->GetUndoSystem().Clear();
        drawing->prevTex = drawing->currentTex = start;
        drawing->GetUndoSystem().AddUndoState(start, false);
        canvas->SetCanvasTexture(start);
        // Each part opens on the picture it starts from.
        if (auto status = Write(start); !status.ok()) return status;
        if (log) {
            game::StrokeReplayer replayer(*drawing, *log);
            replayer.SetLongestPause(options.longestPause);
            // Painting seconds that pass per frame: at the defaults 8 / 15 = 0.533, so a 60-second
            // log becomes about 113 frames, or 7.5 seconds of video.
            const double step = options.speed / options.framesPerSecond;
            const double before = doneSeconds;
            while (!replayer.Finished()) {
                replayer.Advance(step);
                session.RunFrame();
                if (auto status = Write(drawing->currentTex); !status.ok()) return status;
                // Elapsed time is added to the value saved before the loop rather than to the last
                // sum, since Elapsed counts from the start of this log.
                doneSeconds = before + replayer.Elapsed();
                Report();
            }
            doneSeconds = before + replayer.Duration();
        }
        // The uploaded picture closes the part, held a moment.
        engine::Texture2DPtr finished = end ? end : drawing->currentTex;
        drawing->currentTex = finished;
        // At least one frame is written even for a hold of 0, so the closing picture is in the
        // video whatever the options say. The defaults give 1.0 * 15 = 15 frames.
        const int hold = std::max(1, static_cast<int>(std::lround(options.holdSeconds * options.framesPerSecond)));
        for (int i = 0; i < hold; ++i)
            if (auto status = Write(finished); !status.ok()) return status;
        Report();
        return engine::Status();
    }

    engine::Texture2DPtr Current() const { return drawing->currentTex; }

private:
    engine::Status Write(const engine::Texture2DPtr& tex) {
        // A null, unreadable or wrongly sized texture turns into an error status here, before its
        // pixels are touched.
        if (!tex || !tex->isReadable() || tex->width() != 512 || tex->height() != 512)
            return engine::Error::Make(engine::ErrorKind::Failed, "the replay produced no readable picture");
        const std::span<const engine::Color32> pixels = tex->GetPixels32();
        return writer.AddFrame({reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size_bytes()});
    }
    void Report() {
        if (progress) progress(std::clamp(doneSeconds / totalSeconds, 0.0, 1.0));
    }

    CliSession& session;
    engine::VideoWriter& writer;
    const TimelapseOptions& options;
    std::function<void(double)> progress;
    double totalSeconds;
    double doneSeconds = 0;
    ExportCanvas* canvas = nullptr;
    game::DrawingSystem* drawing = nullptr;
};

}  // namespace

engine::Status RenderTimelapse(CliSession& session, const TimelapseParts& parts, engine::VideoWriter& writer,
                               const TimelapseOptions& options, const std::function<void(double)>& progress) {
    auto seconds = [&](const std::optional<protocol::StrokeLog>& log) {
        return log ? game::StrokeReplayer::Duration(*log, options.longestPause) : 0.0;
    };
    const double total = seconds(parts.first) + seconds(parts.second);
    Exporter exporter(session, writer, options, progress, total);
    // A single part closes on the finished painting and ignores stepOne. With two parts the first
    // closes on stepOne, and if that is null, Part holds what the replay drew.
    if (auto status = exporter.Part(parts.first, game::DrawingUtil::NewBlankTex(), parts.twoParts ? parts.stepOne : parts.finished); !status.ok())
        return status;
    if (!parts.twoParts) return engine::Status();
    engine::Texture2DPtr start = parts.stepOne ? parts.stepOne : exporter.Current();
    return exporter.Part(parts.second, start, parts.finished);
}

}  // namespace cli
