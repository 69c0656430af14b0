// The bucket tool's CPU fills on a 512 x 512 canvas: the flood fill of the whole blank
// canvas (the largest region there is), of a region cut up by many strokes, and through a
// pattern; the global fill of one colour over a canvas holding several. Each iteration
// starts from a fresh copy of the canvas, which is timed apart as the baseline.
//   ./build/bench/bench_painting_fill
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "game/painting/drawing_util.h"

using engine::Color32;
using game::DrawingUtil;

namespace {

constexpr int N = DrawingUtil::CANVAS_SIZE;
constexpr Color32 WHITE{255, 255, 255, 255};
constexpr Color32 INK{20, 20, 20, 255};
constexpr Color32 RED{200, 10, 10, 255};

std::vector<Color32> Blank() { return std::vector<Color32>(static_cast<size_t>(N) * N, WHITE); }

// Strokes of ink across the canvas in every direction, as after a while of painting.
std::vector<Color32> Scribbled() {
    std::vector<Color32> px = Blank();
    std::mt19937 rng(3);
    for (int s = 0; s < 60; ++s) {
        float x = static_cast<float>(rng() % N), y = static_cast<float>(rng() % N);
        const float dx = static_cast<float>(static_cast<int>(rng() % 200) - 100) / 100.0f;
        const float dy = static_cast<float>(static_cast<int>(rng() % 200) - 100) / 100.0f;
        for (int k = 0; k < 300; ++k, x += dx, y += dy) {
            const int ix = static_cast<int>(x), iy = static_cast<int>(y);
            if (ix < 0 || iy < 0 || ix >= N || iy >= N) break;
            px[static_cast<size_t>(ix) + static_cast<size_t>(N) * static_cast<size_t>(iy)] = INK;
        }
    }
    return px;
}

std::vector<Color32> Checker() {
    std::vector<Color32> p(static_cast<size_t>(N) * N, Color32{0, 0, 0, 0});
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            if ((x / 8 + y / 8) % 2 == 0) p[static_cast<size_t>(x) + static_cast<size_t>(N) * static_cast<size_t>(y)].a = 255;
    return p;
}

void BM_CopyCanvasBaseline(benchmark::State& state) {
    const std::vector<Color32> source = Blank();
    std::vector<Color32> px(source.size());
    for (auto _ : state) {
        px = source;
        benchmark::DoNotOptimize(px.data());
    }
}
BENCHMARK(BM_CopyCanvasBaseline)->Unit(benchmark::kMillisecond);

void RunFlood(benchmark::State& state, const std::vector<Color32>& source, const std::vector<Color32>& pattern) {
    std::vector<Color32> px(source.size());
    for (auto _ : state) {
        px = source;
        benchmark::DoNotOptimize(DrawingUtil::FloodFill({256, 256}, px, WHITE, RED, pattern, false));
    }
}

void BM_FloodFillBlank(benchmark::State& state) { RunFlood(state, Blank(), {}); }
BENCHMARK(BM_FloodFillBlank)->Unit(benchmark::kMillisecond);

void BM_FloodFillScribbled(benchmark::State& state) { RunFlood(state, Scribbled(), {}); }
BENCHMARK(BM_FloodFillScribbled)->Unit(benchmark::kMillisecond);

void BM_FloodFillBlankPattern(benchmark::State& state) { RunFlood(state, Blank(), Checker()); }
BENCHMARK(BM_FloodFillBlankPattern)->Unit(benchmark::kMillisecond);

void BM_GlobalFill(benchmark::State& state) {
    const std::vector<Color32> source = Scribbled();
    std::vector<Color32> px(source.size());
    for (auto _ : state) {
        px = source;
        benchmark::DoNotOptimize(DrawingUtil::GlobalFill(px, WHITE, RED, {}, false));
    }
}
BENCHMARK(BM_GlobalFill)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
