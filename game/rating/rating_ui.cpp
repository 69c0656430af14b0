// What the rating panel's buttons do, the caption, the confirmations and the slide.
#include "game/rating/rating_ui.h"

#include <algorithm>
#include <cctype>

#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "game/frame/anim_routines.h"
#include "game/frame/easing.h"
#include "game/net/art_networking.h"
#include "game/net/liked_painting_log.h"
#include "game/net/login_manager.h"
#include "game/net/net_settings.h"
#include "game/player/input_util.h"
#include "game/rating/rating_system.h"
#include "game/settings/audio_manager.h"
#include "game/settings/localizer.h"

namespace game {

namespace {

// An empty text counts as blank, because all_of is true for an empty range. The cast is needed
// since isspace is undefined for negative char values, which UTF-8 bytes can be.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

void PlayPaperFlip() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayPaperFlip(RatingUI::PAPER_FLIP_INTENSITY);
}

}  // namespace

// Asks the rating system each time instead of keeping a second reference, so there is one place to
// forget a painting. Null covers both no system and no painting; callers must check.
GalleryPaintingCanvas* RatingUI::CurrentCanvas() const {
    RatingSystem* rs = ratingSystem.Get();
    return rs ? rs->CurrentCanvas() : nullptr;
}

engine::Vector2 RatingUI::OffScreenPos() const {
    const engine::RectTransform* root = canvasT.Get();
    const engine::Canvas* canvas = root ? root->gameObject()->GetComponent<engine::Canvas>() : nullptr;
    // Falls back from the canvas size to the root rectangle, then to a fixed height when there is
    // no root at all.
    const float height = canvas ? canvas->canvasSize().y : root ? root->size().y : 1080.0f;
    // Measured from the resting place (0, 0): a canvas 1080 units high gives y = -1050.
    return {0, 30 - height};
}

void RatingUI::Awake() { Wire(); }

void RatingUI::Arrange() {
    engine::RectTransform* root = canvasT.Get();
    if (!root) return;
    // The canvas's own size follows the screen at once; the root's rectangle only at the
    // next layout pass, too late for a screen turned while the panel was away.
    const engine::Canvas* canvas = root->gameObject()->GetComponent<engine::Canvas>();
    ArrangeFor(canvas ? canvas->canvasSize() : root->size());
}

// Runs from Awake and again from each slide in, so the flag keeps handlers from being added twice.
// The flag sits in ResetOnCopy, which lets a copied panel bind its own buttons. References must be
// set before the first call, as later ones are not bound.
void RatingUI::Wire() {
    if (runtime.wired) return;
    runtime.wired = true;
    engine::Ref<RatingUI> self(this);
    // The action is a plain function pointer, so the lambdas passed in cannot capture and receive
    // the panel as an argument. The panel is looked up at each click, and a click after it is gone
    // does nothing.
    auto bind = [&self](engine::Ref<engine::Button>& button, void (*action)(RatingUI&)) {
        if (engine::Button* b = button.Get())
            b->onClick.Add(self, [self, action] {
                if (RatingUI* ui = self.Get()) action(*ui);
            });
    };
    bind(likeButton, [](RatingUI& ui) { ui.Like(); });
    // The click only opens the question; the report goes out from the confirm callback, which
    // holds the panel by Ref because the answer comes later.
    bind(reportButton, [](RatingUI& ui) {
        if (ui.IsMoving()) return;
        engine::Ref<RatingUI> s(&ui);
        ui.OpenConfirmModal(
            [s] {
                if (RatingUI* u = s.Get()) u->Report();
            },
            Localizer::GetText("report"));
    });
    bind(exitButton, [](RatingUI& ui) { ui.Exit(); });
    bind(showBackButton, [](RatingUI& ui) { ui.ShowBack(); });
    bind(showFrontButton, [](RatingUI& ui) { ui.ShowFront(); });
    bind(watchButton, [](RatingUI& ui) { ui.Watch(); });
    if (TimelapseViewer* viewer = timelapseViewer.Get())
        viewer->onClosed = [self] {
            RatingUI* ui = self.Get();
            RatingSystem* rs = ui ? ui->ratingSystem.Get() : nullptr;
            // The panel comes back only while the mode is on. After the mode has been left,
            // showing the container would put the panel back on screen with nothing to rate.
            if (!ui || !rs || !rs->InRatingMode() || !ui->mainContainer) return;
            ui->mainContainer->gameObject()->SetActive(true);
            ui->Arrange();
        };
    bind(shareLinkButton, [](RatingUI& ui) {
        if (GalleryPaintingCanvas* canvas = ui.CurrentCanvas()) ShareLink(canvas->ImageID());
    });
    bind(paintedByButton, [](RatingUI& ui) { OpenPaintedByLink(ui.currentUser); });
    bind(removeButton, [](RatingUI& ui) {
        if (ui.IsMoving()) return;
        engine::Ref<RatingUI> s(&ui);
        ui.OpenConfirmModal(
            [s] {
                if (RatingUI* u = s.Get()) u->RemoveFromMyPaintings();
            },
            REMOVE_FROM_MY_PAINTINGS_TEXT);
    });
    bind(removeFromMyLikesButton, [](RatingUI& ui) {
        if (ui.IsMoving()) return;
        engine::Ref<RatingUI> s(&ui);
        ui.OpenConfirmModal(
            [s] {
                if (RatingUI* u = s.Get()) u->RemoveFromMyLikes();
            },
            REMOVE_FROM_MY_LIKES_TEXT);
    });
    // OpenConfirmModal switches the mode flag off but leaves the phase at Rating, and that is how
    // this handler tells a declined question from a confirmed action that has already started the
    // glide back.
    if (ConfirmModal* modal = confirmModal.Get())
        modal->OnClose.Add(self, [self] {
            RatingUI* ui = self.Get();
            RatingSystem* rs = ui ? ui->ratingSystem.Get() : nullptr;
            // Back to rating, unless the mode has been left meanwhile.
            if (rs && rs->Phase() == RatingPhase::Rating) rs->SetInRatingMode(true);
        });
    // Each zoom change re-evaluates the filter, including the reset to 0 on the way out, which is
    // why ReturnCameraToPlayer resets the zoom before it clears the mode flag.
    if (ZoomAndRotateManager* zoom = zoomManager.Get())
        zoom->ZoomChanged.Add(self, [self] {
            RatingUI* ui = self.Get();
            if (RatingSystem* rs = ui ? ui->ratingSystem.Get() : nullptr) rs->RefreshFilterMode();
        });
    // Before a painting has been chosen this empties the caption and hides the author button.
    RefreshPaintedByText(false);
}

void RatingUI::Update() {
    RatingSystem* rs = ratingSystem.Get();
    if (!rs || !rs->InRatingMode()) return;
    GalleryPaintingCanvas* canvas = CurrentCanvas();
    // A single-image painting has no second side to flip to, so the hold key does nothing for it.
    const bool twoStep = canvas && !canvas->IsSingleImageFile();
    if (Watching()) return;  // the viewer owns the canvas while it plays
    // Press and release are separate events: pressing shows the original, letting go brings the
    // finished side back, each with its buttons and caption.
    if (InputUtil::ShowPreviousTexture.WasPressed() && twoStep) ShowBack();
    else if (InputUtil::ShowPreviousTexture.WasReleased() && twoStep) ShowFront();
    // Zoom and edge panning only: the rating view does not roll.
    if (ZoomAndRotateManager* zoom = zoomManager.Get()) zoom->ZoomUpdate();
}

// Refused while the panel slides. A successful like starts the slide out, so a quick second click
// finds the panel moving and sends nothing.
void RatingUI::Like() {
    if (IsMoving()) return;
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySuccessSound(SUCCESS_INTENSITY);
    if (RatingSystem* rs = ratingSystem.Get()) rs->Like();
}

void RatingUI::Report() {
    // Tested again although the button already did so, because the panel may have begun to slide
    // between the click and the confirmation.
    if (IsMoving()) return;
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayFailureSound();
    if (RatingSystem* rs = ratingSystem.Get()) rs->Report();
}

// Unlike the other actions this is allowed during a slide, so the player can turn back while the
// camera is still gliding in.
void RatingUI::Exit() {
    if (RatingSystem* rs = ratingSystem.Get()) rs->Cancel();
}

void RatingUI::SetShown(const engine::Ref<engine::Button>& button, bool shown) {
    if (engine::Button* b = button.Get()) b->gameObject()->SetActive(shown);
}

void RatingUI::RefreshRemoveButtons() {
    GalleryPaintingCanvas* canvas = CurrentCanvas();
    // No painting is treated as Blank, which matches neither status and hides both buttons. As a
    // painting has one status, at most one of them shows.
    const PaintingStatus status = canvas ? canvas->GetPaintingStatus() : PaintingStatus::Blank;
    SetShown(removeButton, status == PaintingStatus::MyPaintings);
    SetShown(removeFromMyLikesButton, status == PaintingStatus::MyLikes);
}

void RatingUI::ShowFront() {
    PlayPaperFlip();
    GalleryPaintingCanvas* canvas = CurrentCanvas();
    const bool complete = canvas && canvas->GetPaintingStatus() == PaintingStatus::Complete;
    // Like needs a Complete painting by someone else that is not in the liked log. Testing
    // `complete` first also guards the canvas pointer, since it is false without a canvas.
    SetShown(likeButton, complete && !canvas->CurrentPaintingOwnedByCurrentUser() &&
                             !LikedPaintingLog::AlreadyLiked(canvas->ImageID()));
    SetShown(reportButton, complete);
    RefreshRemoveButtons();
    SetShown(showBackButton, true);
    SetShown(showFrontButton, false);
    if (RatingSystem* rs = ratingSystem.Get()) rs->ShowCompleted();
    RefreshPaintedByText(false);
    // Comes last, once the buttons and the caption are settled, because the layout places what is
    // shown.
    Arrange();
}

void RatingUI::ShowBack() {
    PlayPaperFlip();
    GalleryPaintingCanvas* canvas = CurrentCanvas();
    SetShown(likeButton, false);
    SetShown(reportButton, false);
    SetShown(showBackButton, false);
    // For a single image both flip buttons end up hidden, as there is no front to return to.
    SetShown(showFrontButton, canvas && !canvas->IsSingleImageFile());
    RefreshRemoveButtons();
    if (RatingSystem* rs = ratingSystem.Get()) rs->ShowOriginal();
    RefreshPaintedByText(true);
    Arrange();
}

void RatingUI::RefreshPaintedByText(bool step1) {
    GalleryPaintingCanvas* canvas = CurrentCanvas();
    const protocol::FileData* data = canvas ? canvas->fileData.get() : nullptr;
    // With A as first and B as second creator, the back reads "painted_by" A and the front
    // "edited_by" B. A single image names A whichever side is asked for.
    const bool first = step1 || (canvas && canvas->IsSingleImageFile());
    // Kept as a member because the author button opens this user's page, so the link follows the
    // side shown. Without file data the name is empty.
    currentUser = data ? (first ? data->creator1Username : data->creator2Username) : std::string();
    const std::string caption = GetPaintedByString(currentUser, Localizer::GetText(first ? "painted_by" : "edited_by"));
    if (engine::TextLabel* label = paintedByText.Get()) label->SetText(caption);
    // A caption without a name leads nowhere, so its button is hidden.
    SetShown(paintedByButton, !IsBlank(currentUser));
}

std::string RatingUI::EscapeMarkup(std::string_view text) {
    // A zero-width space after '<' leaves no tag name the markup reader knows, and the
    // layout draws nothing for it, so the name reads exactly as typed.
    static constexpr std::string_view ZERO_WIDTH_SPACE = "\xE2\x80\x8B";
    std::string out;
    // The reserve covers text without '<'; each '<' adds three bytes, so "a<b" grows from 3 bytes
    // to 6.
    out.reserve(text.size());
    // Going byte by byte cannot split a character, because the byte for '<' never occurs inside a
    // multi-byte UTF-8 sequence.
    for (char c : text) {
        out += c;
        if (c == '<') out += ZERO_WIDTH_SPACE;
    }
    return out;
}

std::string RatingUI::GetPaintedByString(std::string_view username, std::string_view labelText) {
    if (IsBlank(username)) return {};
    // Only the name is escaped, so markup in the label text still takes effect. Label "by" and
    // name "A" give "by", a line break and "<size=130%>A</size>".
    return std::string(labelText) + "\n<size=130%>" + EscapeMarkup(username) + "</size>";
}

void RatingUI::Open(const std::string& url) {
    // The hook is static, so one replacement applies to each panel.
    if (openUrl) openUrl(url);
    else engine::SystemBrowser::Open(url);
}

// Both pages take their id or name as one escaped path segment, so neither can reach
// another page of the site.
void RatingUI::ShareLink(std::string_view imageID) { Open(NetSettings::ViewUrl(imageID)); }

void RatingUI::OpenPaintedByLink(std::string_view username) {
    if (IsBlank(username)) return;
    Open(NetSettings::UserPageUrl(username));
}

// Without a dialog the action is dropped, not run unasked. While the question is open the cleared
// flag stops the Update of both the panel and the rating system, so Cancel, the hold key and
// zooming are ignored.
void RatingUI::OpenConfirmModal(std::function<void()> confirmAction, const std::string& text) {
    ConfirmModal* modal = confirmModal.Get();
    if (!modal) return;
    modal->Open(std::move(confirmAction), text);
    if (RatingSystem* rs = ratingSystem.Get()) rs->SetInRatingMode(false);
}

void RatingUI::LeaveAndRemoveCanvas() {
    RatingSystem* rs = ratingSystem.Get();
    GalleryPaintingCanvas* canvas = CurrentCanvas();
    // Leave first (zoom back, panel out, camera back), while the painting still exists;
    // then the painting goes, and the mode forgets it.
    if (rs) rs->Cancel();
    // The glide back needs only the rig and the saved pose, so the painting can go while the
    // camera is still travelling.
    if (canvas) engine::Object::Destroy(canvas->gameObject());
    if (rs) rs->ForgetCanvas();
}

// The id is sent before the painting is destroyed, as it is read from the canvas. Without a
// networking instance the painting still leaves the scene.
void RatingUI::RemoveFromMyPaintings() {
    GalleryPaintingCanvas* canvas = CurrentCanvas();
    if (!canvas) return;
    if (ArtNetworking* net = ArtNetworking::Instance()) net->RemoveFromMyPaintings(canvas->ImageID());
    LeaveAndRemoveCanvas();
}

void RatingUI::RemoveFromMyLikes() {
    GalleryPaintingCanvas* canvas = CurrentCanvas();
    if (!canvas) return;
    // The liked-painting log keeps the id: the painting stays liked on this device.
    if (ArtNetworking* net = ArtNetworking::Instance())
        net->RemoveFromMyLikes(LoginManager::CurrentID().value_or(std::string()), canvas->ImageID());
    LeaveAndRemoveCanvas();
}

bool RatingUI::Watching() const {
    const TimelapseViewer* viewer = timelapseViewer.Get();
    // Any phase other than Idle counts as watching.
    return viewer && viewer->Phase() != TimelapsePhase::Idle;
}

void RatingUI::Watch() {
    TimelapseViewer* viewer = timelapseViewer.Get();
    GalleryPaintingCanvas* canvas = CurrentCanvas();
    if (!viewer || !canvas || IsMoving()) return;
    // Puts the finished side up before handing over: the back for a single image, the front
    // otherwise. The buttons then match the painting when the panel returns.
    if (canvas->IsSingleImageFile()) ShowBack();
    else ShowFront();
    // Hidden before the viewer starts, so the viewer's onClosed handler is what brings the
    // container back.
    if (engine::RectTransform* container = mainContainer.Get()) container->gameObject()->SetActive(false);
    viewer->Watch(*canvas);
}

// The rating system calls this at both ends of the round. It must have its painting set before a
// slide in, since the buttons and caption are chosen from it here.
void RatingUI::Move(bool moveIn) {
    engine::RectTransform* container = mainContainer.Get();
    if (!moveIn) {
        // Ends a running playback first, so that the viewer does not go on using the canvas once
        // the mode is being left.
        if (TimelapseViewer* viewer = timelapseViewer.Get()) viewer->Close();
    }
    if (moveIn) {
        GalleryPaintingCanvas* canvas = CurrentCanvas();
        if (canvas && canvas->IsSingleImageFile()) ShowBack();
        else ShowFront();
        // Stays hidden until the availability answer arrives. That can be after this call has
        // returned, so the callback looks the panel up again and arranges the buttons once more.
        SetShown(watchButton, false);
        if (TimelapseViewer* viewer = timelapseViewer.Get(); viewer && canvas) {
            engine::Ref<RatingUI> self(this);
            viewer->CheckAvailable(*canvas, [self](bool available) {
                RatingUI* ui = self.Get();
                if (!ui) return;
                SetShown(ui->watchButton, available);
                ui->Arrange();
            });
        }
        if (container) container->gameObject()->SetActive(true);
        Wire();
        // Shown, the labels are in the current language: measure them again.
        Arrange();
    }
    // Without a container only the slide is skipped; the buttons and caption are already set.
    if (!container) return;
    // Must be read before the old routine is stopped, as IsRunning decides the start. A slide in
    // that is turned round at y = -400 goes down from there instead of jumping to 0 first.
    const engine::Vector2 start =
        moveRoutine.IsRunning() ? container->anchoredPosition : (moveIn ? OffScreenPos() : engine::Vector2{0, 0});
    AnimRoutines::EnsureRoutineStopped(*this, moveRoutine);
    const engine::Vector2 end = moveIn ? engine::Vector2{0, 0} : OffScreenPos();
    // Applied at once, so the panel is not drawn at a stale position before the routine's first
    // step.
    container->SetAnchoredPosition(start);
    engine::Ref<engine::RectTransform> target(container);
    engine::Ref<RatingUI> self(this);
    // The cast reaches the RoutineHandle within the ResetOnCopy wrapper, so the returned handle
    // can be assigned to it.
    static_cast<engine::RoutineHandle&>(moveRoutine) = AnimRoutines::CreateUIAnimRoutine(
        *this, MOVE_TIME,
        [target, start, end](float p) {
            const float e = engine::Mathf::Clamp01(Easing::easeInOutSine(0.0f, 1.0f, p));
            if (engine::RectTransform* rt = target.Get()) rt->SetAnchoredPosition(start + (end - start) * e);
        },
        [self, moveIn] {
            RatingUI* ui = self.Get();
            if (!ui) return;
            if (!moveIn) {
                // The container is hidden only when the slide out has finished; hiding it earlier
                // would cut the movement off.
                if (ui->mainContainer) ui->mainContainer->gameObject()->SetActive(false);
                engine::EventSystem* events = ui->eventSystem ? ui->eventSystem.Get() : engine::EventSystem::current();
                // Clears the selection so that key or gamepad input does not stay on a button that
                // is now hidden.
                if (events) events->SetSelectedGameObject(nullptr);
            }
            // From here IsMoving is false and the buttons that test it respond again.
            ui->moveRoutine.Reset();
        });
}

void RatingUI::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    remap(ratingSystem);
    remap(mainContainer);
    remap(canvasT);
    remap(eventSystem);
    // The buttons are remapped through this list; a new button must join it, or a copied panel
    // would keep the source panel's button.
    for (auto* b : {&likeButton, &reportButton, &exitButton, &showBackButton, &showFrontButton, &shareLinkButton,
                    &paintedByButton, &removeButton, &removeFromMyLikesButton, &watchButton})
        remap(*b);
    remap(timelapseViewer);
    remap(paintedByText);
    remap(confirmModal);
    remap(zoomManager);
    remap(barPanel);
}

}  // namespace game
