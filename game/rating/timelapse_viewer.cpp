// The watch's sequence and its panel. Parts end on the picture that was uploaded, so a
// log that stops early (or a part without one) still ends where the painting is.
#include "game/rating/timelapse_viewer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/net/art_networking.h"
#include "game/painting/drawing_system.h"
#include "game/painting/drawing_util.h"
#include "game/painting/stroke_engine_parts.h"
#include "game/painting/stroke_replayer.h"
#include "game/settings/dark_mode_theme.h"
#include "game/settings/localizer.h"

namespace game {

namespace {

using engine::UIFactory;
using engine::UIStyle;

// Builds a hidden control panel and plays a painting's stroke logs back on a gallery canvas as a
// small state machine. CheckAvailable fills the two logs in runtime and Watch reads them without
// fetching, so it has to be called first for the same painting. Watch creates the engine and
// enters StartPart; Update advances the replayer and hands over to FinishPart, which leads to the
// title card and StartPart again, or to Done. Close can end the watch from whichever phase it is
// in and puts the saved texture back. The buttons change runtime, and RefreshPanel redraws the
// panel from it.
constexpr float BAR_HEIGHT = 136;
constexpr float BUTTON_WIDTH = 176;
constexpr float BUTTON_HEIGHT = 88;
constexpr float GAP = 16;
// Also the full length of the progress bar: RefreshPanel multiplies it by the progress, so the
// track and the fill have to keep this same width.
constexpr float CAPTION_WIDTH = 520;

// A failed reply gives no log silently, and one that does not decode gives no log with a warning.
// Callers treat both as a part without a log.
std::optional<protocol::StrokeLog> ReadLog(const engine::Result<std::string>& reply, const std::string& id) {
    if (!reply.ok()) return std::nullopt;
    protocol::StrokeLogError error;
    auto log = protocol::DecodeStrokeLog(*reply, &error);
    if (!log) engine::Log::Warning("The stroke log of " + id + " does not read: " + error.message);
    return log;
}

engine::TextLabel* LabelOf(engine::Button* button) {
    engine::Transform* label = button ? button->transform()->Find("Label") : nullptr;
    return label ? label->gameObject()->GetComponent<engine::TextLabel>() : nullptr;
}

}  // namespace

TimelapseViewer* TimelapseViewer::Build() {
    engine::Canvas* canvas = UIFactory::CreateScreenCanvas("TimelapseCanvas", 11);
    engine::Transform* root = canvas->transform();
    engine::RectTransform* container = UIFactory::CreateRect(root, "Timelapse", {0.5f, 0.5f}, {}, {});
    container->Stretch();
    auto* viewer = container->gameObject()->AddComponent<TimelapseViewer>();

    // Adds up to 1328: the buttons start at x = 560, the fourth ends at 560 + 3 * 192 + 176 =
    // 1312, and one GAP closes the bar. Another button needs the factor 4 raised.
    const float width = 8 + CAPTION_WIDTH + 4 * (BUTTON_WIDTH + GAP) + 2 * GAP;
    engine::Image* bar =
        UIFactory::CreatePanel(container->transform(), "Bar", {0.5f, 0}, {0, 24}, {width, BAR_HEIGHT}, UIStyle::PAPER);
    // CreatePanel hands back the inner image, so the rect that moves the whole panel is the one on
    // its parent.
    viewer->panel = bar->transform()->parent()->gameObject()->GetComponent<engine::RectTransform>();
    engine::Transform* b = bar->transform();

    // Everything in the bar is placed from its top-left corner.
    auto place = [](engine::Component* c, engine::Vector2 pos, engine::Vector2 size) {
        auto* rt = c->gameObject()->GetComponent<engine::RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        rt->ApplyLayout();
    };
    engine::TextLabel* caption = UIFactory::CreateText(b, "Caption", "", {0, 1}, {}, {CAPTION_WIDTH, 56}, UIStyle::MIN_TEXT + 4);
    place(caption, {GAP + 8, -GAP - 8}, {CAPTION_WIDTH, 56});
    caption->richText = false;  // painters' names are shown as written
    caption->enableWordWrapping = false;
    caption->color = UIStyle::INK;
    DarkModeTheme::Swap(caption, UIStyle::PAPER);
    viewer->caption = caption;

    // The progress track under the caption; its fill grows from the left.
    engine::Image* track = UIFactory::CreatePanel(b, "Progress", {0, 1}, {}, {CAPTION_WIDTH, 12}, UIStyle::SURFACE);
    place(track->transform()->parent()->gameObject()->GetComponent<engine::RectTransform>(), {GAP + 8, -GAP - 80},
          {CAPTION_WIDTH, 16});
    engine::RectTransform* fill = UIFactory::CreateRect(track->transform(), "Fill", {0, 0.5f}, {}, {0, 16});
    // Both anchors and the pivot sit on the left edge, so sizeDelta.x is the fill's real width and
    // a change to it moves the right end alone.
    fill->anchorMin = fill->anchorMax = fill->pivot = {0, 0.5f};
    fill->anchoredPosition = {0, 0};
    engine::Image* fillImage = fill->gameObject()->AddComponent<engine::Image>();
    fillImage->color = UIStyle::ACCENT;
    viewer->progressFill = fillImage;

    float x = GAP + 8 + CAPTION_WIDTH + GAP;
    auto button = [&](const std::string& name, const std::string& label, engine::Color color) {
        engine::Button* made = UIFactory::CreateButton(b, name, label, {0, 1}, {}, {BUTTON_WIDTH, BUTTON_HEIGHT});
        // Centres the button vertically: (136 - 88) / 2 leaves 24 units above and below it.
        place(made, {x, -(BAR_HEIGHT - BUTTON_HEIGHT) / 2}, {BUTTON_WIDTH, BUTTON_HEIGHT});
        if (auto* img = made->gameObject()->GetComponent<engine::Image>()) img->color = color;
        x += BUTTON_WIDTH + GAP;
        return made;
    };
    viewer->pauseButton = button("Pause", Localizer::GetText("timelapse_pause"), UIStyle::ACCENT);
    viewer->pauseLabel = LabelOf(viewer->pauseButton.Get());
    // Matches the initial speedIndex of 2, which is SPEEDS[2] = 4. RefreshPanel writes the label
    // again from the index.
    viewer->speedButton = button("Speed", "4×", UIStyle::INK);
    viewer->speedLabel = LabelOf(viewer->speedButton.Get());
    viewer->skipButton = button("Skip", Localizer::GetText("timelapse_skip"), UIStyle::INK);
    viewer->closeButton = button("Close", Localizer::GetText("timelapse_close"), UIStyle::INK);

    engine::Image* card = UIFactory::CreatePanel(container->transform(), "TitleCard", {0.5f, 0.5f}, {0, 0}, {900, 200},
                                                 UIStyle::PAPER);
    viewer->titleCard = card->transform()->parent()->gameObject()->GetComponent<engine::RectTransform>();
    engine::TextLabel* title = UIFactory::CreateText(card->transform(), "Title", "", {0.5f, 0.5f}, {}, {840, 160},
                                                     UIStyle::TITLE_TEXT, engine::TextAlignment::MiddleCenter);
    title->richText = false;
    title->color = UIStyle::INK;
    DarkModeTheme::Swap(title, UIStyle::PAPER);
    viewer->titleText = title;
    DarkModeTheme::Follow(root);

    engine::Ref<TimelapseViewer> self(viewer);
    auto bind = [&self](engine::Ref<engine::Button>& target, void (TimelapseViewer::*action)()) {
        // The handler holds its own copy of the Ref, since the one in Build is gone by the time a
        // click arrives. A click after the viewer is destroyed finds null and does nothing.
        target->onClick.Add(self, [self, action] {
            if (TimelapseViewer* v = self.Get()) (v->*action)();
        });
    };
    bind(viewer->pauseButton, &TimelapseViewer::TogglePause);
    bind(viewer->speedButton, &TimelapseViewer::NextSpeed);
    bind(viewer->skipButton, &TimelapseViewer::Skip);
    bind(viewer->closeButton, &TimelapseViewer::Close);
    container->gameObject()->SetActive(false);
    return viewer;
}

std::string TimelapseViewer::NameOrSomeone(const std::string& name) {
    return name.empty() ? Localizer::GetText("timelapse_someone") : name;
}

// The callback may run before this returns, when there is nothing to ask or the answer is cached,
// or later from a network reply. If a check for another painting starts meanwhile, the older
// callback is dropped and does not run.
void TimelapseViewer::CheckAvailable(GalleryPaintingCanvas& canvas, std::function<void(bool)> done) {
    const std::string id = canvas.ImageID();
    ArtNetworking* net = ArtNetworking::Instance();
    if (id.empty() || !net) {
        done(false);
        return;
    }
    // checkedId is set after the last answer has arrived, so a match means both logs are final,
    // even if both are empty.
    if (id == runtime.checkedId) {
        done(runtime.firstLog || runtime.secondLog);
        return;
    }
    // Cleared before the requests go out, so a check still under way cannot be mistaken for a
    // finished one.
    runtime.checkedId.clear();
    runtime.firstLog.reset();
    runtime.secondLog.reset();
    // Replies carry this number; those from an earlier check no longer match and can neither store
    // a log nor count as an answer.
    const uint64_t generation = ++runtime.checkGeneration;
    const bool twoParts = !canvas.IsSingleImageFile();
    engine::Ref<TimelapseViewer> self(this);
    // Shared by both callbacks and set to its full count before the first request, so a quick
    // first reply cannot finish a two-part check early.
    auto answers = std::make_shared<int>(twoParts ? 2 : 1);
    auto finish = [self, generation, id, answers, done] {
        TimelapseViewer* v = self.Get();
        // The order of the tests matters: the count drops only for a reply of the current check.
        // With two parts the first reply takes it from 2 to 1 and returns, and the second takes it
        // to 0 and goes on.
        if (!v || v->runtime.checkGeneration != generation || --*answers > 0) return;
        v->runtime.checkedId = id;
        done(v->runtime.firstLog || v->runtime.secondLog);
    };
    // A single picture is all first step; a completed one has its parent's log first.
    net->GetStrokeLog(id, twoParts, Completion<std::string>([self, generation, id, finish](engine::Result<std::string> reply) {
        if (TimelapseViewer* v = self.Get(); v && v->runtime.checkGeneration == generation)
            v->runtime.firstLog = ReadLog(reply, id);
        // Runs after the log is stored, because the last finish reads both logs to give its
        // answer. It also runs for a failed reply, which counts as an answer.
        finish();
    }));
    if (twoParts)
        net->GetStrokeLog(id, false, Completion<std::string>([self, generation, id, finish](engine::Result<std::string> reply) {
            if (TimelapseViewer* v = self.Get(); v && v->runtime.checkGeneration == generation)
                v->runtime.secondLog = ReadLog(reply, id);
            finish();
        }));
}

void TimelapseViewer::Watch(GalleryPaintingCanvas& canvas) {
    // Starting over during a watch first gives the old canvas its picture back. This has to happen
    // before runtime.canvas and restoreTex are replaced, or a half-replayed frame could be saved
    // as the picture to restore.
    if (runtime.phase != TimelapsePhase::Idle) {
        RemoveEngine();
        ShowTexture(runtime.restoreTex);
    }
    runtime.canvas = engine::Ref<GalleryPaintingCanvas>(&canvas);
    runtime.restoreTex = canvas.GetCanvasTexture();
    // The pause is reset for each watch, while speedIndex is left alone, so the chosen speed
    // carries over to the next one.
    runtime.paused = false;

    runtime.engine = BuildReplayStrokeEngine(canvas);

    // Shown before StartPart, since StartPart may call Close, which hides the panel again.
    gameObject()->SetActive(true);
    StartPart(true);
}

// Sets up the engine, painter, phase and replayer for one part. It serves the first start, the
// change after the title card and a replay from Done, so it must not rely on a fresh engine.
void TimelapseViewer::StartPart(bool first) {
    GalleryPaintingCanvas* canvas = runtime.canvas.Get();
    DrawingSystem* ds = runtime.engine;
    if (!canvas || !ds) return Close();
    const std::optional<protocol::StrokeLog>& log = first ? runtime.firstLog : runtime.secondLog;
    // The second part starts from the step-one picture; without one it goes on from whatever the
    // engine holds after the first part, and from a blank texture if that is missing too.
    engine::Texture2DPtr start = first ? DrawingUtil::NewBlankTex() : (canvas->originalTex ? canvas->originalTex : ds->currentTex);
    if (!start) start = DrawingUtil::NewBlankTex();
    ds->GetUndoSystem().Clear();
    ds->prevTex = ds->currentTex = start;
    // The emptied undo history begins again with the start picture, so no state from an earlier
    // part remains in it.
    ds->GetUndoSystem().AddUndoState(start, false);
    ShowTexture(start);
    const protocol::FileData* data = canvas->fileData.get();
    runtime.painter = NameOrSomeone(data ? (first ? data->creator1Username : data->creator2Username) : std::string());
    runtime.phase = first ? TimelapsePhase::FirstPart : TimelapsePhase::SecondPart;
    if (log) {
        runtime.replayer = std::make_unique<StrokeReplayer>(*ds, *log);
        runtime.replayer->SetLongestPause(LONGEST_PAUSE);
    } else {
        runtime.replayer.reset();
    }
    if (titleCard) titleCard->gameObject()->SetActive(false);
    RefreshPanel();
    // Has to stay last: FinishPart reads the phase set above and replaces it. A first part without
    // a log therefore goes straight to the title card, or to Done for a single picture.
    if (!runtime.replayer) FinishPart();
}

// Reached when a log runs out, when the player skips, or at once for a part without a log. It
// leaves the finished picture of the part on the canvas.
void TimelapseViewer::FinishPart() {
    GalleryPaintingCanvas* canvas = runtime.canvas.Get();
    DrawingSystem* ds = runtime.engine;
    if (!canvas || !ds) return Close();
    // A bake still in flight would land after the picture below.
    ds->StopAllRoutines();
    ds->ClearBrushes();
    const bool twoParts = !canvas->IsSingleImageFile();
    const bool firstOfTwo = runtime.phase == TimelapsePhase::FirstPart && twoParts;
    // The first of two parts ends on the step-one picture; a single picture or a second part ends
    // on what the canvas showed before the watch. If that texture is null, the last replayed state
    // stays.
    engine::Texture2DPtr finished = firstOfTwo ? canvas->originalTex : runtime.restoreTex;
    if (finished) {
        // Kept in the engine as well as on the canvas, because StartPart may fall back to
        // currentTex for the second part.
        ds->currentTex = finished;
        ShowTexture(finished);
    }
    runtime.replayer.reset();
    if (firstOfTwo) {
        runtime.phase = TimelapsePhase::TitleCard;
        runtime.titleTimer = TITLE_CARD_TIME;
        const protocol::FileData* data = canvas->fileData.get();
        // Set already here, so the caption names the second painter while the title card is up.
        runtime.painter = NameOrSomeone(data ? data->creator2Username : std::string());
        if (titleText) titleText->SetText(Localizer::GetText("timelapse_takes_over", runtime.painter));
        if (titleCard) titleCard->gameObject()->SetActive(true);
    } else {
        runtime.phase = TimelapsePhase::Done;
    }
    RefreshPanel();
}

// One button with three meanings: in Done it plays everything again from the first part, while
// idle it does nothing, and otherwise it flips the pause.
void TimelapseViewer::TogglePause() {
    if (runtime.phase == TimelapsePhase::Done) {
        if (runtime.canvas) {
            ShowTexture(runtime.restoreTex);
            // A watch can reach Done while paused, by pausing and then skipping the last part.
            // Without this reset the replay would start frozen.
            runtime.paused = false;
            StartPart(true);
        }
        return;
    }
    if (runtime.phase == TimelapsePhase::Idle) return;
    runtime.paused = !runtime.paused;
    RefreshPanel();
}

void TimelapseViewer::NextSpeed() {
    // Wraps around: index 4 (16×) gives 5 % 5 = 0, which is 1×.
    runtime.speedIndex = (runtime.speedIndex + 1) % SPEEDS.size();
    RefreshPanel();
}

void TimelapseViewer::Skip() {
    switch (runtime.phase) {
        case TimelapsePhase::FirstPart:
        case TimelapsePhase::SecondPart: FinishPart(); break;
        // Only the timer is cut; the next Update that is not paused sees it at or below zero and
        // starts the second part.
        case TimelapsePhase::TitleCard: runtime.titleTimer = 0; break;
        default: break;
    }
}

void TimelapseViewer::Close() {
    // Read before the phase is reset, so closing an idle viewer neither touches a canvas nor runs
    // onClosed.
    const bool watching = runtime.phase != TimelapsePhase::Idle;
    RemoveEngine();
    // Needs runtime.canvas and restoreTex, so it comes before both are cleared.
    if (watching) ShowTexture(runtime.restoreTex);
    runtime.phase = TimelapsePhase::Idle;
    runtime.canvas = {};
    runtime.restoreTex.reset();
    if (titleCard) titleCard->gameObject()->SetActive(false);
    gameObject()->SetActive(false);
    // Runs last, when the phase is Idle and the panel hidden, so the callback meets a viewer that
    // has finished closing. The fetched logs stay, and the same painting can be watched again
    // without a request.
    if (watching && onClosed) onClosed();
}

void TimelapseViewer::Update() {
    if (runtime.phase == TimelapsePhase::Idle) return;
    // The canvas was destroyed during the watch. Close still removes the engine, and its
    // ShowTexture does nothing without a canvas.
    if (!runtime.canvas) return Close();
    if (runtime.paused) return;
    const float dt = engine::Time::unscaledDeltaTime();
    switch (runtime.phase) {
        case TimelapsePhase::FirstPart:
        case TimelapsePhase::SecondPart:
            if (!runtime.replayer) break;
            // Speed scales the log's time alone: a frame of 0.02 s at 8× advances it by 0.16 s.
            // The title card below counts plain seconds, so it lasts equally long at every speed.
            runtime.replayer->Advance(static_cast<double>(dt) * Speed());
            if (runtime.replayer->Finished()) FinishPart();
            else RefreshPanel();
            break;
        case TimelapsePhase::TitleCard:
            runtime.titleTimer -= dt;
            if (runtime.titleTimer <= 0) StartPart(false);
            break;
        default: break;
    }
}

// A null texture leaves the canvas as it is, and a canvas that is gone is skipped.
void TimelapseViewer::ShowTexture(const engine::Texture2DPtr& tex) {
    if (!tex) return;
    if (GalleryPaintingCanvas* canvas = runtime.canvas.Get()) canvas->SetCanvasTexture(tex);
}

void TimelapseViewer::RemoveEngine() {
    // The replayer was built on a reference to the engine, so it goes before the engine does.
    runtime.replayer.reset();
    if (DrawingSystem* ds = runtime.engine) {
        ds->StopAllRoutines();
        engine::Object::Destroy(ds->gameObject());
    }
    // The engine is a raw pointer, so it is nulled here; StartPart and FinishPart test it, and a
    // second call finds nothing to destroy.
    runtime.engine = nullptr;
}

void TimelapseViewer::OnDestroy() { RemoveEngine(); }

void TimelapseViewer::RefreshPanel() {
    if (caption) {
        const bool done = runtime.phase == TimelapsePhase::Done;
        caption->SetText(Localizer::GetText("timelapse_painted_by", runtime.painter));
        if (done) caption->SetText(Localizer::GetText("timelapse_finished"));
    }
    if (pauseLabel) {
        // Done is tested before paused, so a watch that ended while paused offers to play again.
        const char* key = runtime.phase == TimelapsePhase::Done ? "timelapse_again"
                          : runtime.paused                     ? "timelapse_play"
                                                               : "timelapse_pause";
        pauseLabel->SetText(Localizer::GetText(key));
    }
    if (speedLabel) {
        const float speed = Speed();
        speedLabel->SetText(std::to_string(static_cast<int>(speed)) + "×");
    }
    if (engine::Image* fill = progressFill.Get()) {
        // Starts full, so a part without a replayer or with a log of zero length shows a complete
        // bar. Otherwise 30 s of 120 s gives 0.25 and a fill of 130 units.
        double progress = 1;
        if (runtime.replayer && runtime.replayer->Duration() > 0)
            progress = std::clamp(runtime.replayer->Elapsed() / runtime.replayer->Duration(), 0.0, 1.0);
        if (runtime.phase == TimelapsePhase::TitleCard) progress = 1;
        if (auto* rt = fill->gameObject()->GetComponent<engine::RectTransform>())
            rt->sizeDelta = {static_cast<float>(CAPTION_WIDTH * progress), rt->sizeDelta.y};
    }
}

void TimelapseViewer::RemapRefs(const engine::RefRemap& remap) {
    // Points a copy's references at the copy's own widgets. A new widget Ref in the class needs a
    // line here; runtime is left out because it is wrapped in ResetOnCopy.
    engine::Component::RemapRefs(remap);
    remap(panel);
    remap(titleCard);
    remap(titleText);
    remap(caption);
    remap(speedLabel);
    remap(pauseLabel);
    remap(pauseButton);
    remap(speedButton);
    remap(skipButton);
    remap(closeButton);
    remap(progressFill);
}

}  // namespace game
