// DrawingSystem's painting session: entering and leaving painting mode with the camera
// glide, the five ways out (submit, draft, clear easel, send to easel, cancel), and what
// the session asks of the zoom manager and the drawing panel. Depends on the stroke
// engine's state, the canvases, the zoom manager, the server client and the sound
// manager; never on the player, which hands in the camera and the exit action.
#include <string>

#include "engine/core/preferences.h"
#include "game/frame/anim_routines.h"
#include "game/gallery/easel_painting_canvas.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"
#include "game/painting/drawing_system.h"
#include "game/painting/keyboard_controls_ui.h"
#include "game/painting/zoom_and_rotate_manager.h"
#include "game/settings/audio_manager.h"
#include "protocol/file_id.h"

namespace game {

namespace {

// Runs one painting session on the canvas held in currentCanvas. EnterDrawingMode stores the
// canvas, its texture and the camera, starts the glide, then opens the undo history and the stroke
// log; inDrawingMode turns on only when the glide lands. Each way out hands the canvas its result
// first and then goes through ReturnCameraToPlayer, which resets the tools, glides back and calls
// onExit at the end. uiAnimating is up during both glides and makes most exits return at once, so
// an exit cannot start twice.
constexpr float SAVE_VOLUME = 0.5f;
constexpr float FAILURE_VOLUME = 0.3f;
constexpr float PAPER_FLIP_VOLUME = 0.56f;
constexpr float SUCCESS_VOLUME = 0.3f;

enum class Sound { Save, Failure, PaperFlip, Success };

// Does nothing when there is no AudioManager, so sessions also run without sound.
void Play(Sound sound, float volume) {
    AudioManager* audio = AudioManager::Instance();
    if (!audio) return;
    const std::shared_ptr<engine::AudioClip>* clip = nullptr;
    switch (sound) {
        case Sound::Save: clip = &audio->save; break;
        case Sound::Failure: clip = &audio->failure; break;
        case Sound::PaperFlip: clip = &audio->paperFlip; break;
        case Sound::Success: clip = &audio->success; break;
    }
    // The switch covers all four values, so clip is set by now. A new Sound needs its own case, or
    // this would dereference null.
    audio->PlaySFX(*clip, volume, 1);
}

int CurrentEaselSlot() { return EaselPaintingCanvas::CurrentEaselSlot(); }

// Once a slot's draft is saved the easel shows it, when the easel shows that slot.
void RefreshEasel() {
    if (EaselPaintingCanvas* easel = EaselPaintingCanvas::instance.Get()) easel->RefreshDraft();
}

// The transform the glide moves: the camera's grandparent (the rig above the zoom and
// roll transforms), or the nearest ancestor there is in a flatter rig.
engine::Transform* MovedTransform(engine::Camera& camera) {
    // The second test looks at the transform already moved up to. A camera with two ancestors
    // above it yields the upper one, a camera with a single parent yields that parent, and a root
    // camera yields itself.
    engine::Transform* t = camera.transform();
    if (t->parent()) t = t->parent();
    if (t->parent()) t = t->parent();
    return t;
}

}  // namespace

// Takes a null canvas or camera: without a canvas there is no texture and the log starts blank,
// without a camera there is no glide and drawing mode stays off.
void DrawingSystem::EnterDrawingMode(PaintingCanvas* paintingCanvas, engine::Camera* camera,
                                     std::function<void()> exitAction) {
    currentCanvas = engine::Ref<PaintingCanvas>(paintingCanvas);
    prevTex = paintingCanvas ? paintingCanvas->GetCanvasTexture() : nullptr;
    // Both names point at the same texture object at first. Painting therefore has to put a new
    // texture in currentTex, as PaintBucketFill does, rather than edit this one: Cancel writes
    // prevTex back, and the comparison before an upload needs the original pixels.
    currentTex = prevTex;
    mainCamera = engine::Ref<engine::Camera>(camera);
    mainCameraT = camera ? engine::Ref<engine::Transform>(MovedTransform(*camera)) : engine::Ref<engine::Transform>();
    onExit = std::move(exitAction);
    MoveCameraInFrontOfCanvas();
    // The untouched texture is the first entry of the history, the state that the first undo can
    // go back to.
    if (runtime.undoSystem) runtime.undoSystem->AddUndoState(prevTex, false);
    StartStrokeLog(paintingCanvas);
}

// Closes the recording with the final picture and returns it encoded, or an empty string when
// there is no texture with readable pixels.
std::string DrawingSystem::FinishedStrokeLog() {
    if (!currentTex || !currentTex->isReadable()) return {};
    const std::span<const engine::Color32> pixels = currentTex->GetPixels32();
    // This views the texture's own memory as bytes without copying it, so it holds only while
    // currentTex keeps these pixels, which is long enough for Finish in the next statement.
    const std::string_view rgba(reinterpret_cast<const char*>(pixels.data()), pixels.size_bytes());
    return protocol::EncodeStrokeLog(Recorder().Finish(rgba));
}

// Tells the recorder what the strokes are painted over. The order of the tests is the precedence
// on an easel: the draft's own log, then the ID of the painting it was made over, then the bare
// draft, then blank. Other canvases are either a fix of an existing painting or blank.
void DrawingSystem::StartStrokeLog(const PaintingCanvas* paintingCanvas) {
    if (!paintingCanvas) return Recorder().Start(protocol::StartSource::Blank);
    if (const auto* easel = dynamic_cast<const EaselPaintingCanvas*>(paintingCanvas)) {
        // A draft whose log came with it goes on from that log, so it replays whole.
        if (easel->DraftStrokeLog()) return Recorder().Continue(*easel->DraftStrokeLog());
        const int slot = CurrentEaselSlot();
        const std::optional<std::string> over = LoginManager::GetDraftPaintingID(slot);
        // An ID that fails the format check is passed over, and the slot is then judged by its
        // draft URL.
        if (over && protocol::IsValidFileId(*over)) return Recorder().Start(protocol::StartSource::StepOne, *over);
        const std::optional<std::string> draft = LoginManager::GetDraftPaintingURL(slot);
        if (!draft || draft->empty()) return Recorder().Start(protocol::StartSource::Blank);
        // Slot 2 gives the name "easel-slot-2": the source is named by its slot, not by the URL.
        return Recorder().Start(protocol::StartSource::Draft, "easel-slot-" + std::to_string(slot));
    }
    if (paintingCanvas->NeedsFixing()) return Recorder().Start(protocol::StartSource::StepOne, paintingCanvas->ImageID());
    Recorder().Start(protocol::StartSource::Blank);
}

void DrawingSystem::MoveCameraInFrontOfCanvas() {
    engine::Transform* moved = mainCameraT.Get();
    if (!moved) return;
    // The pose is remembered before the glide begins, since ReturnCameraToPlayer needs it as its
    // destination.
    mainCameraOriginalPos = moved->position();
    mainCameraOriginalRotation = moved->rotation();
    uiAnimating = true;
    if (movePanel) movePanel(true);
    const engine::Vector3 target = PosInFrontOfCanvas();
    const engine::Quaternion targetRotation = CanvasRotation();
    AnimRoutines::AnimateTransform(*this, *moved, mainCameraOriginalPos, mainCameraOriginalRotation, target,
                                   targetRotation, [this] {
                                       // This runs when the glide has finished. Until then
                                       // inDrawingMode stays false, so the panel's Update takes no
                                       // tool input.
                                       CenterRenderCamera();
                                       uiAnimating = false;
                                       inDrawingMode = true;
                                   });
}

// The common end of the ways out. Callers must have passed on the texture and log they want kept
// before the history is emptied here.
void DrawingSystem::ReturnCameraToPlayer() {
    // The zoom goes back to 0 while inDrawingMode is still true, because RefreshFilterMode, the
    // handler of ZoomChanged, does nothing once the mode is off and would leave a zoomed canvas on
    // point filtering.
    if (ZoomAndRotateManager* zoom = zoomManager.Get()) {
        zoom->SetZoomInt(0);
        zoom->UnRotateCanvas();
    }
    globalFill = false;
    invertPattern = false;
    uiAnimating = true;
    // Textures are reference-counted: emptying the history is what hands the session's
    // textures back to memory.
    if (runtime.undoSystem) runtime.undoSystem->Clear();
    if (movePanel) movePanel(false);
    inDrawingMode = false;
    mainBrushMode = MainBrushMode::none;
    // An on-screen hold left on would keep its command held in the museum.
    KeyboardControlsUI::ReleaseAll();

    engine::Transform* moved = mainCameraT.Get();
    auto done = [this] {
        // The eased glide ends within rounding of the remembered pose; land on it exactly,
        // so the player stands where they stood.
        if (engine::Transform* t = mainCameraT.Get())
            t->SetPositionAndRotation(mainCameraOriginalPos, mainCameraOriginalRotation);
        uiAnimating = false;
        if (onExit) {
            // Called through a copy, so the running function stays alive even if the exit action
            // leads to a new session that assigns onExit.
            std::function<void()> exit = onExit;
            exit();
        }
    };
    // With no camera to move there is nothing to wait for: the flag is cleared and the exit action
    // runs within this call.
    if (!moved) {
        done();
        return;
    }
    AnimRoutines::AnimateTransform(*this, *moved, moved->position(), moved->rotation(), mainCameraOriginalPos,
                                   mainCameraOriginalRotation, done);
}

// Puts the render camera at the same pose that the glide brings the player's rig to.
void DrawingSystem::CenterRenderCamera() {
    if (engine::Camera* cam = renderCamera.Get())
        cam->transform()->SetPositionAndRotation(PosInFrontOfCanvas(), CanvasRotation());
}

engine::Vector3 DrawingSystem::PosInFrontOfCanvas() const {
    PaintingCanvas* canvas = currentCanvas.Get();
    if (!canvas || !canvas->canvasT) return {};
    // The canvas's forward points away from the painter, hence the minus: with the canvas at the
    // origin and forward (0, 0, 1), the camera stands at z = -DISTANCE_FROM_CANVAS and looks along
    // +z at it.
    return canvas->canvasT->position() - canvas->canvasT->forward() * DISTANCE_FROM_CANVAS;
}

engine::Quaternion DrawingSystem::CanvasRotation() const {
    PaintingCanvas* canvas = currentCanvas.Get();
    if (!canvas || !canvas->canvasT) return engine::Quaternion::Identity();
    return engine::Quaternion::LookRotation(canvas->canvasT->forward(), canvas->canvasT->up());
}

void DrawingSystem::SubmitCurrentDrawing() {
    if (uiAnimating) return;
    Play(Sound::Save, SAVE_VOLUME);
    if (!inDrawingMode) return;
    if (PaintingCanvas* canvas = currentCanvas.Get()) {
        // The log travels in a field of the canvas, so it must be set before the call that sends
        // the drawing. SaveDraft and SendToEasel keep the same order.
        canvas->pendingStrokeLog = FinishedStrokeLog();
        canvas->SubmitDrawing(currentTex, prevTex);
    }
    ReturnCameraToPlayer();
}

void DrawingSystem::SaveDraft() {
    if (uiAnimating) return;
    Play(Sound::Save, SAVE_VOLUME);
    if (!inDrawingMode) return;
    if (PaintingCanvas* canvas = currentCanvas.Get()) {
        canvas->pendingStrokeLog = FinishedStrokeLog();
        canvas->SaveCurrentTextureToDraft(CurrentEaselSlot(), {});
    }
    ReturnCameraToPlayer();
}

// Saves the easel's draft without ending the session: the camera and the mode are left alone. When
// there is nothing to save, done(false) is called before this returns; otherwise done(true) comes
// from the save's callback.
void DrawingSystem::KeepDraftBeforeLeaving(std::function<void(bool kept)> done) {
    PaintingCanvas* canvas = currentCanvas.Get();
    engine::Texture2DPtr tex = canvas ? canvas->GetCanvasTexture() : nullptr;
    // The glides count as painting too, as inDrawingMode is false during them although a session
    // is under way.
    const bool painting = inDrawingMode || uiAnimating;
    if (!painting || !canvas || !canvas->IsEasel() || !LoginManager::IsLoggedIn() || !tex || !tex->isReadable()) {
        if (done) done(false);
        return;
    }
    canvas->pendingStrokeLog = FinishedStrokeLog();
    canvas->SaveCurrentTextureToDraft(CurrentEaselSlot(), [done] {
        if (done) done(true);
    });
}

void DrawingSystem::ClearEasel() {
    if (uiAnimating) return;
    Play(Sound::Failure, FAILURE_VOLUME);
    if (!inDrawingMode) return;
    if (PaintingCanvas* canvas = currentCanvas.Get()) canvas->ClearDraft();
    ReturnCameraToPlayer();
}

void DrawingSystem::Cancel() {
    if (uiAnimating) return;
    Play(Sound::PaperFlip, PAPER_FLIP_VOLUME);
    // Puts the texture from the start of the session back on the canvas, which drops what was
    // painted since.
    WriteTexToCurrentCanvas(prevTex);
    ClearBrushes();
    ReturnCameraToPlayer();
}

void DrawingSystem::SendToEasel(int easelSlot) {
    // Taken first, while the session is still intact, and carried by value into the callback that
    // may run long after it has ended.
    const std::string log = FinishedStrokeLog();
    ReturnCameraToPlayer();
    PaintingCanvas* canvas = currentCanvas.Get();
    if (!canvas) return;
    // The server's answer comes later, so the callback holds a Ref and saves nothing if the canvas
    // is gone by then.
    const engine::Ref<PaintingCanvas> canvasRef(canvas);
    // The local draft is saved only once the server has answered, so a refused call
    // leaves the slot as it was on both sides.
    auto saveDraft = [canvasRef, easelSlot, log] {
        if (PaintingCanvas* c = canvasRef.Get()) {
            c->pendingStrokeLog = log;
            c->SaveCurrentTextureToDraft(easelSlot, RefreshEasel);
        }
    };
    ArtNetworking* net = ArtNetworking::Instance();
    switch (canvas->GetPaintingStatus()) {
        case PaintingStatus::Blank:
            if (net) {
                const std::string userID = LoginManager::CurrentID().value_or("");
                net->ClearDraft(userID, easelSlot, [saveDraft](const std::string&) { saveDraft(); });
            }
            break;
        case PaintingStatus::NeedsFixing:
            if (net) {
                const std::string imageID = canvas->ImageID();
                net->SendToEasel(imageID, easelSlot, [saveDraft, imageID, easelSlot](const std::string& draftURL) {
                    // The slot's ID and URL are set before the draft is saved; StartStrokeLog
                    // reads them when that slot is painted on later.
                    LoginManager::SetDraftPaintingID(imageID, easelSlot);
                    LoginManager::SetDraftPaintingURL(draftURL, easelSlot);
                    saveDraft();
                });
            }
            break;
        default: break;
    }
    canvas->AnimateSendCanvasToEasel();
    Play(Sound::Success, SUCCESS_VOLUME);
}

// Only a painting being fixed is compared pixel by pixel with its original. In the other cases
// there is no original to match, and the answer is true.
bool DrawingSystem::CurrentDrawingDifferentThanOriginal() const {
    const PaintingCanvas* canvas = currentCanvas.Get();
    if (!canvas || !canvas->NeedsFixing() || !currentTex || !prevTex) return true;
    return DrawingUtil::TexturesAreDifferent(*currentTex, *prevTex);
}

void DrawingSystem::RefreshFilterMode() {
    PaintingCanvas* canvas = currentCanvas.Get();
    if (!canvas || !inDrawingMode) return;
    const ZoomAndRotateManager* zoom = zoomManager.Get();
    const bool zoomed = zoom && zoom->ZoomInt() > 0;
    // Point filtering keeps the enlarged pixels sharp when zoomed in; at zoom 0 the texture is
    // smoothed.
    canvas->SetCanvasTextureFilterMode(zoomed ? engine::FilterMode::Point : engine::FilterMode::Bilinear);
}

float DrawingSystem::BrushScreenDimension() const {
    const ZoomAndRotateManager* zoom = zoomManager.Get();
    return zoom ? zoom->GetBrushScreenDimension(BrushSize()) : 0;
}

bool DrawingSystem::ZoomWasPinching() const {
    const ZoomAndRotateManager* zoom = zoomManager.Get();
    return zoom && zoom->WasPinching();
}

void DrawingSystem::SelectPaletteColor(engine::Color picked) { SetBrushColor(picked); }

void DrawingSystem::ConnectZoomManager() {
    ZoomAndRotateManager* zoom = zoomManager.Get();
    // The stored handle makes a second call harmless: without it RefreshFilterMode would be
    // subscribed twice.
    if (!zoom || runtime.zoomChangedHandle) return;
    runtime.zoomChangedHandle =
        zoom->ZoomChanged.Add(engine::Ref<DrawingSystem>(this), [this] { RefreshFilterMode(); });
}

}  // namespace game
