// TimelapseViewer: watching a painting being made, on the canvas in front of the player in
// rating mode. It fetches the painting's stroke logs, replays the first painter's part
// from a blank canvas, shows a title card naming the second painter, then replays the
// second part over the step-one picture, with pause, a speed of 1x to 16x, skip and
// close, naming the painter of the part that plays. A part without a log shows its
// finished picture instead. The replay runs through a stroke engine of its own, built for
// the watch and removed after it, so a painting session never shares its state; the
// canvas gets its own texture back when the watch ends.
// Main thread only. Depends on the canvases, the painting mode's stroke engine and
// replayer, the server client, the Localizer and the engine's UI.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "game/gallery/gallery_painting_canvas.h"
#include "protocol/stroke_log.h"

namespace game {

class DrawingSystem;
class StrokeReplayer;

enum class TimelapsePhase { Idle, FirstPart, TitleCard, SecondPart, Done };

class TimelapseViewer : public engine::Clonable<TimelapseViewer> {
public:
    static constexpr std::array<float, 5> SPEEDS{1, 2, 4, 8, 16};
    static constexpr double LONGEST_PAUSE = 1.0;  // seconds a replay ever sits still
    static constexpr float TITLE_CARD_TIME = 2.0f;

    // ---- the panel (Build) ----
    engine::Ref<engine::RectTransform> panel;     // the bar along the bottom edge
    engine::Ref<engine::RectTransform> titleCard;  // the plate over the painting between the parts
    engine::Ref<engine::TextLabel> titleText, caption, speedLabel, pauseLabel;
    engine::Ref<engine::Button> pauseButton, speedButton, skipButton, closeButton;
    engine::Ref<engine::Image> progressFill;
    // Run when a watch ends (closed, or the mode left): rating mode shows its own bar again.
    std::function<void()> onClosed;

    // Builds the viewer on its own screen canvas, hidden.
    static TimelapseViewer* Build();

    // Asks the server once per painting whether it can be watched; `done(true)` when at
    // least one of its parts has a log.
    void CheckAvailable(GalleryPaintingCanvas& canvas, std::function<void(bool)> done);
    // Starts watching `canvas` with the logs CheckAvailable fetched.
    void Watch(GalleryPaintingCanvas& canvas);
    void TogglePause();
    void NextSpeed();
    // The part playing is shown finished at once (the title card is cut short).
    void Skip();
    void Close();

    TimelapsePhase Phase() const { return runtime.phase; }
    float Speed() const { return SPEEDS[runtime.speedIndex]; }
    bool Paused() const { return runtime.paused; }
    // The painter named while the current part plays.
    const std::string& PainterShown() const { return runtime.painter; }

    void Update() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    void StartPart(bool first);
    void FinishPart();
    void ShowTexture(const engine::Texture2DPtr& tex);
    void RemoveEngine();
    void RefreshPanel();
    static std::string NameOrSomeone(const std::string& name);

    struct Runtime {
        std::string checkedId;  // the painting the logs below belong to
        std::optional<protocol::StrokeLog> firstLog, secondLog;
        engine::Ref<GalleryPaintingCanvas> canvas;
        engine::Texture2DPtr restoreTex;  // what the canvas showed before the watch
        DrawingSystem* engine = nullptr;  // the watch's own stroke engine
        std::unique_ptr<StrokeReplayer> replayer;
        TimelapsePhase phase = TimelapsePhase::Idle;
        size_t speedIndex = 2;
        bool paused = false;
        float titleTimer = 0;
        std::string painter;
        uint64_t checkGeneration = 0;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
