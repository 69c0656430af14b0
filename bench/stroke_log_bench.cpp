// The stroke log's figures: its size for a minute of busy painting (written and gzipped),
// how fast a log replays through the stroke engine on the headless GL context (llvmpipe
// here), and what exporting that minute as a timelapse costs per format.
//   ./build/bench/bench_stroke_log_bench
// The minute: 40 strokes of 1.1 s each, the pen moving half a canvas width per second with
// dabs as the painting mode spaces them (up to 0.004 world units, about 250 a second),
// pressure varying, plus a few fills, lines and undos: about as dense as painting gets.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/video/video_writer.h"
#include "game/frame/game_shaders.h"
#include "game/gallery/painting_canvas.h"
#include "game/painting/drawing_system.h"
#include "game/painting/drawing_util.h"
#include "game/painting/stroke_engine_parts.h"
#include "game/painting/stroke_replayer.h"
#include "protocol/stroke_log.h"

namespace {

// Builds 49 ops: a start, 40 strokes of 264 dabs (10,560 in all), 4 fills and 4 undos. Their times
// add up to about 62 s: 40 strokes of 400 + 66 * 16 = 1456 ms, and 4 times 900 ms for a fill and
// its undo. The seed is fixed, so the sizes and speeds of different runs describe the same log.
protocol::StrokeLog BusyMinute() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0, 1);
    protocol::StrokeLog log;
    protocol::StrokeOp start;
    start.kind = protocol::StrokeOpKind::Start;
    log.ops.push_back(start);
    for (int s = 0; s < 40; ++s) {
        protocol::StrokeOp stroke;
        stroke.kind = protocol::StrokeOpKind::Stroke;
        stroke.stepMs = 400;
        stroke.color = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255};
        stroke.size = static_cast<uint16_t>(800 + rng() % 4000);
        stroke.tip = static_cast<uint8_t>(rng() % 4);
        // Starts in the middle 60% of the canvas, heading anywhere round the circle (6.28
        // radians), so most of the path has room before an edge.
        float x = 0.2f + 0.6f * unit(rng), y = 0.2f + 0.6f * unit(rng), heading = 6.28f * unit(rng);
        // 1.1 s at 60 frames a second, about four dabs a frame.
        for (int frame = 0; frame < 66; ++frame) {
            // Turns by at most 0.1 radians a frame either way, which bends the stroke gently
            // instead of making it jitter.
            heading += 0.2f * (unit(rng) - 0.5f);
            for (int d = 0; d < 4; ++d) {
                // One dab moves 0.5 / 240, about 0.0021 of the canvas, so a whole stroke covers
                // about 0.55 of its width. At an edge the clamp holds that coordinate while the
                // other goes on, and the stroke slides along the border.
                x = std::clamp(x + 0.5f / 240 * std::cos(heading), 0.0f, 1.0f);
                y = std::clamp(y + 0.5f / 240 * std::sin(heading), 0.0f, 1.0f);
                // The first dab of a frame carries its 16 ms and the other three carry 0, as if
                // they arrived together. The last value climbs from 160 to 225 over the 66 frames.
                stroke.dabs.push_back({d == 0 ? 16u : 0u, {protocol::ToCanvasUnits(x), protocol::ToCanvasUnits(y)},
                                       static_cast<uint8_t>(160 + frame % 90)});
            }
        }
        log.ops.push_back(std::move(stroke));
        // True for s = 9, 19, 29 and 39, so after every tenth stroke. The undo directly follows
        // the fill.
        if (s % 10 == 9) {
            protocol::StrokeOp fill;
            fill.kind = protocol::StrokeOpKind::Fill;
            fill.stepMs = 600;
            fill.color = {40, 90, 200, 255};
            fill.from = {protocol::ToCanvasUnits(unit(rng)), protocol::ToCanvasUnits(unit(rng))};
            log.ops.push_back(fill);
            protocol::StrokeOp undo;
            undo.kind = protocol::StrokeOpKind::Undo;
            undo.stepMs = 300;
            log.ops.push_back(undo);
        }
    }
    return log;
}

// Only the length is wanted, so the packed bytes are dropped. compress2 writes a zlib stream,
// whose wrapper takes 6 bytes where gzip's takes 18, so a plain .gz of the same data would be
// about 12 bytes larger.
size_t Gzipped(const std::string& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    // size goes in as the room in the buffer and comes back as the length written. compressBound
    // gives room for the worst case, even for data that does not shrink.
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
              static_cast<uLong>(bytes.size()), 6);
    return size;
}

size_t Dabs(const protocol::StrokeLog& log) {
    size_t n = 0;
    for (const auto& op : log.ops) n += op.dabs.size();
    return n;
}

void BM_LogSizeOfABusyMinute(benchmark::State& state) {
    const protocol::StrokeLog log = BusyMinute();
    std::string bytes;
    for (auto _ : state) {
        bytes = protocol::EncodeStrokeLog(log);
        // The time covers both directions, encoding and then decoding what was just encoded.
        benchmark::DoNotOptimize(protocol::DecodeStrokeLog(bytes));
    }
    state.counters["dabs"] = static_cast<double>(Dabs(log));
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["gzip_bytes"] = static_cast<double>(Gzipped(bytes));
    // The bytes of the start, fill and undo ops are spread over the dabs too.
    state.counters["bytes_per_dab"] = static_cast<double>(bytes.size()) / static_cast<double>(Dabs(log));
}
BENCHMARK(BM_LogSizeOfABusyMinute)->Unit(benchmark::kMicrosecond);

// The least a concrete canvas needs for replaying: it reports Blank whatever status it is given.
class ExportCanvas final : public engine::Clonable<ExportCanvas, game::PaintingCanvas> {
public:
    game::PaintingStatus GetPaintingStatus() const override { return game::PaintingStatus::Blank; }
    void SetPaintingStatus(game::PaintingStatus) override {}
};

// Holds an engine with one canvas to replay onto. Build has to return true before Restart or
// drawing is used, and Restart comes before each replay. blank is declared after eng, so the rig
// lets go of the texture before the engine is destroyed.
struct Rig {
    std::unique_ptr<engine::Engine> eng;
    game::DrawingSystem* drawing = nullptr;
    engine::Texture2DPtr blank;
    bool Build() {
        // Tried first, so that a machine without a GL context fails before anything else is built.
        auto graphics = engine::RenderSystem::CreateSurfaceless(64, 64);
        if (!graphics) return false;
        eng = std::make_unique<engine::Engine>();
        eng->AddSystem(std::move(graphics));
        game::RegisterGameShaders();
        engine::GameObject* canvasGo = engine::GameObject::Create("Canvas");
        canvasGo->transform()->SetLocalScale({2, 2, 1});
        auto* canvas = canvasGo->AddComponent<ExportCanvas>();
        canvas->canvasT = engine::Ref<engine::Transform>(canvasGo->transform());
        canvas->canvasSpriteRenderer = engine::Ref<engine::SpriteRenderer>(canvasGo->AddComponent<engine::SpriteRenderer>());
        drawing = game::BuildReplayStrokeEngine(*canvas);
        blank = game::DrawingUtil::NewBlankTex();
        return true;
    }
    void Restart() {
        // The old history goes first, or the clear would take the new blank state with it. That
        // state gives an undo of the first op something to go back to.
        drawing->GetUndoSystem().Clear();
        drawing->prevTex = drawing->currentTex = blank;
        drawing->GetUndoSystem().AddUndoState(blank, false);
    }
};

void BM_ReplayABusyMinute(benchmark::State& state) {
    Rig rig;
    if (!rig.Build()) return state.SkipWithError("no GL context");
    const protocol::StrokeLog log = BusyMinute();
    int frames = 0;
    for (auto _ : state) {
        rig.Restart();
        game::StrokeReplayer replayer(*rig.drawing, log);
        // Skips the log's own timing, so the loop measures how fast the engine can paint. The work
        // can still take many frames, which is why the loop runs until Finished.
        replayer.SkipToEnd();
        while (!replayer.Finished()) {
            replayer.Advance(0);
            rig.eng->RunFrame();
            ++frames;
        }
    }
    // kIsRate divides the total by the measured time, so the count has to cover all iterations: 49
    // ops times 3.
    state.counters["ops_per_s"] = benchmark::Counter(static_cast<double>(log.ops.size()) * state.iterations(),
                                                     benchmark::Counter::kIsRate);
    state.counters["dabs_per_s"] =
        benchmark::Counter(static_cast<double>(Dabs(log)) * state.iterations(), benchmark::Counter::kIsRate);
    // frames runs on through all the iterations, so it is divided back to one replay.
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReplayABusyMinute)->Unit(benchmark::kMillisecond)->Iterations(3);

// The export as overpaint-cli makes it: 8x speed, 15 frames a second.
void BM_ExportABusyMinute(benchmark::State& state, const char* extension) {
    Rig rig;
    if (!rig.Build()) return state.SkipWithError("no GL context");
    const protocol::StrokeLog log = BusyMinute();
    // Only the extension differs between the registered runs, so it is what selects the format.
    const std::string path = (std::filesystem::temp_directory_path() / (std::string("bench-export.") + extension)).string();
    size_t fileBytes = 0;
    int framesWritten = 0;
    for (auto _ : state) {
        rig.Restart();
        engine::VideoWriter writer;
        // The width and height have to match the canvas texture, because its pixels are handed
        // over unscaled.
        if (!writer.Open(path, 512, 512, 15).ok()) return state.SkipWithError("cannot open the writer");
        game::StrokeReplayer replayer(*rig.drawing, log);
        replayer.SetLongestPause(1.0);
        while (!replayer.Finished()) {
            // Each video frame moves the log on by 8 / 15, about 0.53 s, so the 62 s log gives
            // roughly 116 frames, or under 8 s of video.
            replayer.Advance(8.0 / 15);
            rig.eng->RunFrame();
            // Read after RunFrame, so the frame shows what this step painted, and through
            // currentTex each time rather than a saved pointer, since the current texture can be
            // replaced.
            const auto px = rig.drawing->currentTex->GetPixels32();
            if (!writer.AddFrame({reinterpret_cast<const uint8_t*>(px.data()), px.size_bytes()}).ok())
                return state.SkipWithError("a frame was not written");
        }
        // Closing can fail too, and it has to come before file_size so that the finished file is
        // measured.
        if (!writer.Close().ok()) return state.SkipWithError("the file was not finished");
        framesWritten = writer.FramesWritten();
        fileBytes = std::filesystem::file_size(path);
    }
    std::filesystem::remove(path);
    state.counters["frames"] = framesWritten;
    state.counters["file_bytes"] = static_cast<double>(fileBytes);
}
BENCHMARK_CAPTURE(BM_ExportABusyMinute, gif, "gif")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ExportABusyMinute, webm, "webm")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ExportABusyMinute, mp4, "mp4")->Unit(benchmark::kMillisecond)->Iterations(1);
// The first name labels the run and the string is the file extension, here png for an animated
// PNG.
BENCHMARK_CAPTURE(BM_ExportABusyMinute, apng, "png")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
