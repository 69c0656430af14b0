// The gallery canvas: set-up from a record, frame and signs by status, the rise into
// place, the submit paths, the send-off to an easel and the report dissolve.
#include "game/gallery/gallery_painting_canvas.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/text_label.h"
#include "game/frame/anim_routines.h"
#include "game/frame/easing.h"
#include "game/gallery/art_manager.h"
#include "game/net/art_networking.h"
#include "game/net/net_utility.h"
#include "game/settings/localizer.h"

namespace game {

namespace {

using engine::Vector3;

// Takes a gallery canvas from its record to a picture the player can use. SetupForData stores the
// record and LoadRecord downloads its image; OnMainTexture then shows it, sets the status and
// starts the rise, whose end makes the canvas interactable. A failed download goes to
// OnMainFailed, which loads a substitute record or destroys the object. The status decides frame,
// signs and barrier through RefreshForPaintingStatus, and SubmitDrawing advances it when a
// painting is handed in. Callbacks that need the canvas hold a Ref, since it may be gone when they
// run.
bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// Statuses from Complete to MyLikes: finished paintings, kept behind the barrier.
bool IsFinished(PaintingStatus status) {
    // Relies on the order of the enum: a status inserted between Complete and MyLikes counts as
    // finished and gets the barrier.
    auto v = static_cast<int32_t>(status);
    return v >= static_cast<int32_t>(PaintingStatus::Complete) && v <= static_cast<int32_t>(PaintingStatus::MyLikes);
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (engine::GameObject* obj = go.Get()) obj->SetActive(active);
}

}  // namespace

void GalleryPaintingCanvas::SetupForData(std::shared_ptr<protocol::FileData> data, PaintingStatus status, int index) {
    fileData = std::move(data);
    if (engine::TextLabel* text = indexText.Get()) {
        // Zero or a negative index hides the number; the old text stays in the hidden label.
        text->gameObject()->SetActive(index > 0);
        if (index > 0) text->SetText(std::to_string(index));
    }
    if (!fileData) {
        // Without a record there is nothing to download, so the canvas becomes blank and rises
        // straight away.
        SetPaintingStatus(PaintingStatus::Blank);
        MoveIntoPosition();
        return;
    }
    LoadRecord(status);
}

void GalleryPaintingCanvas::LoadRecord(PaintingStatus status) {
    // Only one load routine is kept: a second set-up or a substitute record replaces the one
    // before.
    StopRoutine(runtime.loadRoutine);
    engine::Ref<GalleryPaintingCanvas> self(this);
    // The decoder may deliver from a routine of its own that outlives this canvas, so
    // every callback checks that the canvas is still there.
    runtime.loadRoutine = StartRoutine(NetUtility::GetTexture(
        fileData->path,
        [self, status](NetTexture tex, const Bytes& bytes) {
            if (GalleryPaintingCanvas* canvas = self.Get()) canvas->OnMainTexture(status, std::move(tex), bytes);
        },
        [self, status] {
            if (GalleryPaintingCanvas* canvas = self.Get()) canvas->OnMainFailed(status);
        },
        true));
}

void GalleryPaintingCanvas::OnMainTexture(PaintingStatus status, NetTexture tex, const Bytes& bytes) {
    if (!fileData) return;
    fileData->mainBytes = bytes;
    // Passed without a move because tex is tested again below.
    SetCanvasTexture(tex);
    // An empty texture makes the canvas blank whatever status was asked for, and no original is
    // fetched for it.
    SetPaintingStatus(tex ? status : PaintingStatus::Blank);
    RefreshPlaque();
    MoveIntoPosition();
    // The rise has already begun, so the player need not wait for this second image. Culling does
    // wait for it, because a canvas switched off by distance would end its own download routine.
    if (tex && IsFinished(status) && !IsBlank(fileData->originalPath)) {
        engine::Ref<GalleryPaintingCanvas> self(this);
        StartRoutine(NetUtility::GetTexture(
            fileData->originalPath,
            [self](NetTexture original, const Bytes& originalBytes) {
                GalleryPaintingCanvas* canvas = self.Get();
                if (!canvas || !canvas->fileData) return;
                canvas->fileData->originalBytes = originalBytes;
                canvas->SetOriginalTexture(std::move(original));
                canvas->EnableCulling();
            },
            [] {}, true));
        return;
    }
    EnableCulling();
}

void GalleryPaintingCanvas::OnMainFailed(PaintingStatus status) {
    engine::Log::Warning("Gallery canvas: could not download " + (fileData ? fileData->path : std::string()));
    std::shared_ptr<protocol::FileData> next;
    PaintingStatus nextStatus = status;
    // A painting that needs fixing is replaced by another of its kind if there is one, otherwise
    // by a complete one. A complete painting is replaced only by a complete one, and any other
    // status gets no substitute.
    if (status == PaintingStatus::NeedsFixing && nextRecordSource) next = nextRecordSource(PaintingStatus::NeedsFixing);
    if (!next && (status == PaintingStatus::NeedsFixing || status == PaintingStatus::Complete)) {
        nextStatus = PaintingStatus::Complete;
        if (nextRecordSource) next = nextRecordSource(PaintingStatus::Complete);
    }
    if (!next) {
        engine::Object::Destroy(gameObject());
        return;
    }
    fileData = std::move(next);
    // The substitute may fail too and lead back here. The chain ends when a download succeeds or
    // the source has no record left, and once it has dropped to Complete it stays there.
    LoadRecord(nextStatus);
}

std::string GalleryPaintingCanvas::PlaqueText(const protocol::FileData& data) {
    const bool hasFirst = !IsBlank(data.creator1Username);
    // A second name on a single-image record is ignored: names A and B give "A & B" for a
    // two-image record but just "A" for a single one.
    const bool hasSecond = !data.IsSingleImageFile() && !IsBlank(data.creator2Username);
    if (hasFirst && hasSecond) return data.creator1Username + " & " + data.creator2Username;
    if (hasFirst) return data.creator1Username;
    if (hasSecond) return data.creator2Username;
    return {};
}

void GalleryPaintingCanvas::RefreshPlaque() {
    engine::GameObject* board = plaque.Get();
    if (!board) return;
    // Without a record or a picture the names come out empty, which hides the board.
    const std::string names = fileData && mainTex ? PlaqueText(*fileData) : std::string();
    board->SetActive(!names.empty());
    engine::TextLabel* text = plaqueText.Get();
    if (names.empty() || !text) return;
    // Restored before measuring, because the label may still have the reduced size of an earlier
    // record and the scaling below assumes a width measured at full size.
    text->fontSize = PLAQUE_FONT_SIZE;
    text->SetText(names);
    // Long names shrink to fit the plate rather than run off it.
    const float room = text->rectTransform() ? text->rectTransform()->sizeDelta.x : 0;
    const float wanted = text->preferredWidth();
    // A width of 300 in a room of 200 gives two thirds of the full size, but never less than the
    // minimum. A label without a rect transform has a room of 0 and so gets the minimum.
    if (wanted > room && wanted > 0) text->fontSize = std::max(PLAQUE_MIN_FONT_SIZE, PLAQUE_FONT_SIZE * room / wanted);
}

void GalleryPaintingCanvas::EnableCulling() {
    if (CullWhenFarFromPlayer* cull = cullWhenFarFromPlayer.Get()) cull->SetEnabled(true);
}

void GalleryPaintingCanvas::SetPaintingStatus(PaintingStatus status) {
    paintingStatus = status;
    RefreshForPaintingStatus();
}

// Leaves the status alone and only refreshes the look: a locked canvas shows neither sign and
// stands behind the barrier, and unlocking brings back what the status calls for.
void GalleryPaintingCanvas::SetLocked(bool value) {
    locked = value;
    RefreshForPaintingStatus();
}

std::shared_ptr<engine::Sprite> GalleryPaintingCanvas::GetFrameForStatus() const {
    // There is no default case, so a compiler that checks enum switches can point out a status
    // left without a frame.
    switch (paintingStatus) {
        case PaintingStatus::Blank: return blankFrame;
        case PaintingStatus::NeedsFixing:
        case PaintingStatus::NeedsFixingViewOnly: return needsFixingFrame;
        case PaintingStatus::Complete:
        case PaintingStatus::CompleteViewOnly: return completeFrame;
        case PaintingStatus::HallOfFame:
        case PaintingStatus::MyPaintings:
        case PaintingStatus::MyLikes: return hallOfFameFrame;
    }
    return completeFrame;  // a value from outside the table
}

void GalleryPaintingCanvas::RefreshForPaintingStatus() {
    if (engine::SpriteRenderer* frame = frameRenderer.Get()) frame->sprite = GetFrameForStatus();
    // Signs appear only where painting is open. NeedsFixingViewOnly shares its frame with
    // NeedsFixing but shows no sign.
    SetActive(paintMeSign, paintingStatus == PaintingStatus::Blank && !locked);
    SetActive(fixThisSign, paintingStatus == PaintingStatus::NeedsFixing && !locked);
    SetActive(barrier, IsFinished(paintingStatus) || locked);
}

std::string GalleryPaintingCanvas::InteractVerb() const {
    switch (paintingStatus) {
        case PaintingStatus::Blank:
        case PaintingStatus::NeedsFixing:
        case PaintingStatus::NeedsFixingViewOnly: return Localizer::GetText("paint");
        case PaintingStatus::Complete: return Localizer::GetText("rate");
        default: return Localizer::GetText("view");
    }
}

void GalleryPaintingCanvas::MoveIntoPosition() {
    // The earlier rise must be stopped on the component that ran it, which may not be the one
    // chosen below; that is why the host is remembered with the routine.
    if (engine::Component* previous = runtime.moveHost.Get()) AnimRoutines::EnsureRoutineStopped(*previous, runtime.moveRoutine);
    // The rise runs on the art feed's object when there is one: a canvas switched off by
    // distance culling half way up would otherwise end its own routine and never become
    // usable.
    engine::Component* host = ArtManager::InstanceUnsafe();
    if (!host) host = this;
    runtime.moveHost = engine::Ref<engine::Component>(host);
    engine::Ref<GalleryPaintingCanvas> self(this);
    // The path runs from wherever the canvas is now to its parent's origin, so it must be placed
    // at its starting point before this call.
    const Vector3 start = transform()->localPosition();
    runtime.moveRoutine = AnimRoutines::CreateWorldAnimRoutine(
        *host, MOVE_INTO_POSITION_TIME,
        [self, start](float progress) {
            GalleryPaintingCanvas* canvas = self.Get();
            if (!canvas) return;
            float eased = Easing::easeOutSine(0, 1, std::clamp(progress, 0.0f, 1.0f));
            canvas->transform()->SetLocalPosition(Vector3::Lerp(start, Vector3{}, eased));
        },
        [self] {
            // Switched on only when the rise completes; a rise stopped early does not get here.
            if (GalleryPaintingCanvas* canvas = self.Get()) canvas->interactable = true;
        });
}

void GalleryPaintingCanvas::SubmitDrawing(engine::Texture2DPtr tex, engine::Texture2DPtr prevTex) {
    ArtNetworking* net = ArtNetworking::Instance();
    switch (paintingStatus) {
        case PaintingStatus::Blank: {
            auto record = std::make_shared<protocol::FileData>();
            engine::Ref<GalleryPaintingCanvas> self(this);
            // The stroke log travels inside the callback, which ties it to this upload, and goes
            // back to pendingStrokeLog just before SendPendingStrokeLog needs it. The lambda is
            // mutable so that the log can be moved out again.
            if (net)
                record->id = net->SendUnfinishedImage(tex, [self, log = std::move(pendingStrokeLog)](const std::string& id) mutable {
                    if (GalleryPaintingCanvas* canvas = self.Get()) {
                        canvas->pendingStrokeLog = std::move(log);
                        canvas->SendPendingStrokeLog(id);
                    }
                });
            fileData = std::move(record);
            // Set directly instead of through SetLocked, since the status change on the next line
            // refreshes signs and barrier anyway.
            locked = true;
            SetPaintingStatus(PaintingStatus::NeedsFixingViewOnly);
            break;
        }
        case PaintingStatus::NeedsFixing:
            if (net) {
                engine::Ref<GalleryPaintingCanvas> self(this);
                // The existing record goes along with the upload, so the finished image is sent
                // together with the painting it completes.
                net->SendFinishedImage(tex, fileData, [self, log = std::move(pendingStrokeLog)](const std::string& id) mutable {
                    if (GalleryPaintingCanvas* canvas = self.Get()) {
                        canvas->pendingStrokeLog = std::move(log);
                        canvas->SendPendingStrokeLog(id);
                    }
                });
            }
            SetPaintingStatus(PaintingStatus::CompleteViewOnly);
            // The picture as it was before this drawing becomes the original, as a download would
            // otherwise provide it.
            SetOriginalTexture(std::move(prevTex));
            break;
        // In any other status the drawing is ignored and the canvas stays as it is.
        default: break;
    }
}

void GalleryPaintingCanvas::AnimateSendCanvasToEasel() {
    // Changed first, so the fix sign is gone before the canvas starts to move.
    SetPaintingStatus(PaintingStatus::NeedsFixingViewOnly);
    engine::SpriteRenderer* sprite = canvasSpriteRenderer.Get();
    if (!sprite) return;
    engine::Transform* spriteT = sprite->transform();
    // With the frame as a child of the sprite, moving the sprite carries both, and switching it
    // off at the end hides both.
    if (engine::SpriteRenderer* frame = frameRenderer.Get()) frame->transform()->SetParent(spriteT, true);
    engine::Ref<engine::Transform> moving(spriteT);
    const Vector3 start = spriteT->localPosition();
    AnimRoutines::CreateWorldAnimRoutine(
        *this, SEND_TO_EASEL_TIME,
        [moving, start](float progress) {
            engine::Transform* t = moving.Get();
            if (!t) return;
            float eased = Easing::easeInSine(0, SEND_TO_EASEL_RISE, std::clamp(progress, 0.0f, 1.0f));
            // Worked out from the starting position at each step, so no error builds up over the
            // frames.
            t->SetLocalPosition(start + Vector3{0, eased, 0});
        },
        [moving] {
            if (engine::Transform* t = moving.Get()) t->gameObject()->SetActive(false);
        });
}

void GalleryPaintingCanvas::DoReportDissolve() {
    engine::SpriteRenderer* sprite = canvasSpriteRenderer.Get();
    if (!sprite || !reportDissolveMaterial) return;
    // A copy of its own, so the amount animated below does not change other canvases that use the
    // same dissolve material.
    auto material = std::make_shared<engine::Material>(*reportDissolveMaterial);
    material->SetTexture("_UnderTex", originalTex);
    sprite->SetSharedMaterial(material);
    AnimRoutines::CreateWorldAnimRoutine(*this, REPORT_DISSOLVE_TIME, [material](float progress) {
        // Maps progress from 0..1 to -1..1: a quarter of the way gives -0.5 and halfway gives 0.
        material->SetFloat("_DissolveAmount", 2 * std::clamp(progress, 0.0f, 1.0f) - 1);
    });
}

}  // namespace game
