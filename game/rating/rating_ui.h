// RatingUI: rating mode's on-screen panel. It slides up from the bottom edge when the mode
// starts and back down when it ends, and offers like, report, the flip between the
// finished painting and its step-one original, the painting's web page, its author's page
// (the caption naming who painted the side shown), leaving, and removing the painting
// from "my paintings" or "my likes". Actions that cannot be undone ask first, and while
// the question is open the mode ignores its keys. While rating it also runs the
// hold-to-see-the-original key and the zoom.
// Main thread only. Depends on the rating system it drives, the canvases, the zoom
// manager, the confirmation dialog, the server client, the liked-painting log, the sound
// manager, the Localizer and the engine's UI; it never touches textures itself.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "game/gallery/gallery_painting_canvas.h"
#include "game/painting/zoom_and_rotate_manager.h"
#include "game/rating/timelapse_viewer.h"
#include "game/settings/confirm_modal.h"

namespace game {

class RatingSystem;

class RatingUI : public engine::Clonable<RatingUI> {
public:
    static constexpr float MOVE_TIME = 0.8f;
    static constexpr float SUCCESS_INTENSITY = 0.3f;
    static constexpr float PAPER_FLIP_INTENSITY = 0.5f;
    // The removal questions are fixed English, as the web pages they mirror are.
    static constexpr const char* REMOVE_FROM_MY_PAINTINGS_TEXT = "remove from\nmy paintings";
    static constexpr const char* REMOVE_FROM_MY_LIKES_TEXT = "remove from\nmy likes";

    // ---- editor-set references, in declaration order ----
    engine::Ref<RatingSystem> ratingSystem;
    engine::Ref<engine::RectTransform> mainContainer;  // slides; (0, 0) is on screen
    engine::Ref<engine::RectTransform> canvasT;        // the UI canvas root
    engine::Ref<engine::EventSystem> eventSystem;      // none: the current one
    engine::Ref<engine::Button> likeButton, reportButton, exitButton, showBackButton, showFrontButton, shareLinkButton,
        paintedByButton, removeButton, removeFromMyLikesButton;
    engine::Ref<engine::Button> watchButton;  // shown when the painting can be watched being made
    engine::Ref<TimelapseViewer> timelapseViewer;
    engine::Ref<engine::TextLabel> paintedByText;
    engine::Ref<ConfirmModal> confirmModal;
    engine::Ref<ZoomAndRotateManager> zoomManager;
    // The user named by the caption and opened by the author link.
    std::string currentUser;
    engine::ResetOnCopy<engine::RoutineHandle> moveRoutine;

    // Opens a page in the system browser; tests and tools replace it.
    inline static std::function<void(const std::string& url)> openUrl;

    // ---- layout (rating_ui_layout.cpp) ----
    // The panel's bar of buttons and the caption beside it.
    engine::Ref<engine::RectTransform> barPanel;
    // Builds the panel on its own screen canvas, hidden, wired to `system` and `zoom`.
    static RatingUI* Build(RatingSystem* system, ZoomAndRotateManager* zoom);
    // Places the shown buttons for a canvas of `canvasSize` units: one row under the
    // painting on a wide screen, a grid of two columns on a tall one.
    void ArrangeFor(engine::Vector2 canvasSize);

    GalleryPaintingCanvas* CurrentCanvas() const;
    bool IsMoving() const { return moveRoutine.IsRunning(); }
    engine::Vector2 OffScreenPos() const;

    void Like();
    void Report();
    void Exit();
    void ShowBack();
    void ShowFront();
    void RemoveFromMyPaintings();
    void RemoveFromMyLikes();
    // Hands the painting to the timelapse viewer; the panel steps aside until it closes.
    void Watch();
    bool Watching() const;
    // Slides the panel in (true) or out (false), from wherever a slide in progress is.
    void Move(bool moveIn);
    // The caption for the side shown: the first author on the back (or a single image),
    // the completing one on the front.
    void RefreshPaintedByText(bool step1);
    void OpenConfirmModal(std::function<void()> confirmAction, const std::string& text);

    // labelText, a line break and the name a size larger; empty without a name. The name
    // is shown as written: markup in it is not read as markup.
    static std::string GetPaintedByString(std::string_view username, std::string_view labelText);
    // `text` with every '<' kept from opening a rich-text tag.
    static std::string EscapeMarkup(std::string_view text);
    static void ShareLink(std::string_view imageID);
    static void OpenPaintedByLink(std::string_view username);

    void Awake() override;
    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    // The creation step: binds the buttons and the two subscriptions, once.
    void Wire();
    void RefreshRemoveButtons();
    // ArrangeFor the screen canvas as it is now.
    void Arrange();
    // Removes the painting after leaving the mode, so nothing afterwards reaches it.
    void LeaveAndRemoveCanvas();
    static void Open(const std::string& url);
    static void SetShown(const engine::Ref<engine::Button>& button, bool shown);
    struct Runtime {
        bool wired = false;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
