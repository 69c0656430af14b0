// Text layout and interface collection costs: laying out a dialogue line in English and in
// Japanese, rebuilding a label's quads without relayout (what the dialogue reveal costs per
// frame), and collecting the draw list of a screen with a panel of every control.
// Run: build/bench/bench_ui_text
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/text/text_layout.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_showcase.h"

using namespace engine;

static void BM_LayoutEnglishLine(benchmark::State& state) {
    TextLayoutSettings s;
    s.rectSize = {900, 300};
    // The colour and size tags split the line into differently styled runs, so their parsing is
    // part of the cost.
    std::string line = "Welcome to the museum! <color=#F28A2A>Paint</color> a blank canvas, then <size=130%>finish</size> "
                       "someone else's painting and hang it in the gallery for everyone to see.";
    TextLayout::Layout(line, s);  // warm the atlas
    for (auto _ : state) benchmark::DoNotOptimize(TextLayout::Layout(line, s));
}
BENCHMARK(BM_LayoutEnglishLine);

static void BM_LayoutJapaneseLine(benchmark::State& state) {
    TextLayoutSettings s;
    s.rectSize = {900, 300};
    // This text has no spaces to break at, so wrapping works differently from the English line.
    s.font = Font::Japanese();
    std::string line = "美術館へようこそ！<color=#F28A2A>白いキャンバス</color>に絵を描いて、誰かに<size=130%>仕上げて</size>"
                       "もらいましょう。完成した絵はギャラリーに飾られます。";
    // Laid out once untimed, so the first use of these glyphs does not count.
    TextLayout::Layout(line, s);
    for (auto _ : state) benchmark::DoNotOptimize(TextLayout::Layout(line, s));
}
BENCHMARK(BM_LayoutJapaneseLine);

static void BM_LabelQuadsWithoutRelayout(benchmark::State& state) {
    Engine e;
    Canvas* canvas = UIFactory::CreateScreenCanvas("Canvas");
    TextLabel* label = UIFactory::CreateText(canvas->transform(), "Line",
                                             "A line of dialogue that is being revealed one character at a time.",
                                             {0.5f, 0.5f}, {0, 0}, {900, 200});
    // Gives the label its final rectangle before its quads are built.
    canvas->UpdateLayout();
    UIMeshBuilder b;
    // An untimed first build, so the loop measures repeats on a label and builder already in use.
    label->PopulateMesh(b);
    for (auto _ : state) {
        // Without this the quads of each pass would pile up on the last.
        b.Clear();
        label->PopulateMesh(b);
        benchmark::DoNotOptimize(b.submeshes.data());
    }
}
BENCHMARK(BM_LabelQuadsWithoutRelayout);

// Times a layout update and the collection together. Nothing changes between passes, so this is
// the cost of a screen at rest.
static void BM_PanelDrawList(benchmark::State& state) {
    Engine e;
    Canvas* canvas = UIFactory::CreateScreenCanvas("Canvas");
    UIShowcase::BuildControlPanel(canvas->transform(), {0.5f, 0.5f}, {0, 0});
    UIShowcase::BuildTextSamples(canvas->transform(), {0, 0}, {24, 24});
    canvas->UpdateLayout();
    // One untimed pass takes the first-time work out of the figures.
    canvas->BuildDrawList();
    size_t quads = 0;
    for (auto _ : state) {
        canvas->UpdateLayout();
        UIDrawList list = canvas->BuildDrawList();
        // The list is rebuilt from the same screen each time, so the last count stands for all.
        quads = list.QuadCount();
        benchmark::DoNotOptimize(list.batches.data());
    }
    state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_PanelDrawList);
BENCHMARK_MAIN();
