// The easel canvas: the slot store, the drafts shown and saved, submitting a slot's
// painting and the send-off that follows a successful upload.
#include "game/gallery/easel_painting_canvas.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "game/frame/anim_routines.h"
#include "game/frame/easing.h"
#include "game/gallery/easel_elevator.h"
#include "game/gallery/easel_lever.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"
#include "game/net/net_utility.h"

namespace game {

namespace {

// A missing text, an empty one and one of whitespace alone all count as blank, so none is taken
// for a draft's id or URL.
bool IsBlank(const std::optional<std::string>& text) {
    return !text || text->find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

int EaselPaintingCanvas::CurrentEaselSlot() {
    const int stored = engine::PlayerPrefs::GetInt(CURRENT_EASEL_SLOT_KEY, 1);
    // Only 0 to 3 is ever written; a value from elsewhere (an older build, a hand-edited
    // store) must still name one of the three slots rather than a fourth that no record has.
    return stored >= 1 && stored <= EASEL_SLOT_COUNT ? stored : 1;
}

// Wraps a step past the last slot: 3 + 1 = 4 is stored as 0, which CurrentEaselSlot reads back as
// slot 1. A negative slot is stored as 3.
void EaselPaintingCanvas::SetCurrentEaselSlot(int slot) {
    int stored = slot;
    if (slot < 0) stored = EASEL_SLOT_COUNT;
    else if (slot > EASEL_SLOT_COUNT) stored = 0;
    engine::PlayerPrefs::SetInt(CURRENT_EASEL_SLOT_KEY, stored);
}

// Saves in two steps, the picture and then its stroke log, and calls onComplete after the last
// step that applies. Without a painting, a login or a client it only warns, and onComplete is not
// called. Being static, it works for any slot, shown or not.
void EaselPaintingCanvas::SendTextureToDraft(engine::Texture2DPtr tex, int easelSlot, std::function<void()> onComplete,
                                             std::string strokeLog) {
    std::optional<std::string> userId = LoginManager::CurrentID();
    ArtNetworking* net = ArtNetworking::Instance();
    if (!tex || !userId || !net) {
        engine::Log::Warning("Easel: no draft saved (no painting, login or server client)");
        return;
    }
    net->SendDraft(tex, *userId, easelSlot,
                   [easelSlot, onComplete, user = *userId, log = std::move(strokeLog)](const std::string& draftUrl) mutable {
                       LoginManager::SetDraftPaintingURL(draftUrl, easelSlot);
                       ArtNetworking* n = ArtNetworking::Instance();
                       if (!n || log.empty()) {
                           if (onComplete) onComplete();
                           return;
                       }
                       // The log follows its draft, which must be on the server first; the
                       // easel showing the slot keeps it, and anything that reloads the draft
                       // waits until the server has it too.
                       auto decoded = protocol::DecodeStrokeLog(log);
                       // The log is moved away by this call, which is why it was decoded
                       // beforehand. The user captured at the start is sent, not whoever is logged
                       // in by now.
                       n->SendDraftLog(user, easelSlot, std::move(log),
                                       Completion<void>([onComplete, easelSlot, user, decoded](engine::Status status) {
                                           if (!status.ok())
                                               engine::Log::Warning("The draft's stroke log was not kept: " +
                                                                    status.error().message);
                                           EaselPaintingCanvas* easel = instance.Get();
                                           // The easel on show may have changed during the two
                                           // uploads. The log is kept only if the server took it
                                           // and the same slot and account are still current;
                                           // otherwise it would be paired with another picture.
                                           if (status.ok() && easel && easelSlot == CurrentEaselSlot() &&
                                               LoginManager::CurrentID() == user)
                                               easel->runtime.draftStrokeLog = decoded;
                                           if (onComplete) onComplete();
                                       }));
                   });
}

// The rest pose is recorded here, before any send-off moves the canvas, and each send-off starts
// from it and returns to it.
void EaselPaintingCanvas::Awake() {
    PaintingCanvas::Awake();
    instance = engine::Ref<EaselPaintingCanvas>(this);
    if (engine::Transform* t = canvasTransform.Get()) {
        runtime.restPosition = t->localPosition();
        runtime.restScale = t->localScale();
    }
    engine::Ref<EaselPaintingCanvas> self(this);
    // Each login change reloads the slot, since the drafts belong to the account.
    LoginManager::OnLoginChanged().Add(self, [self] {
        if (EaselPaintingCanvas* easel = self.Get()) easel->RefreshDraft();
    });
    SetCanvasToBlankWhiteTexture();
}

// A record cached before the scene was built (a scene reload) raises no login change.
void EaselPaintingCanvas::Start() { RefreshDraft(); }

void EaselPaintingCanvas::OnDestroy() {
    // Another easel may have registered itself in Awake before this one is destroyed; its
    // registration must stay.
    if (instance.Get() == this) instance.Reset();
}

// Any move of the lift blocks the easel, including the ones it makes when the player comes near or
// leaves.
bool EaselPaintingCanvas::Interactable() const {
    if (IsMoving() || runtime.uploading) return false;
    if (const EaselElevator* elevator = easelElevator.Get(); elevator && elevator->IsMoving()) return false;
    if (const EaselLever* lever = easelLever.Get(); lever && lever->IsMoving()) return false;
    return true;
}

std::string EaselPaintingCanvas::ImageID() const {
    return LoginManager::GetDraftPaintingID(CurrentEaselSlot()).value_or("");
}

// The slot's draft id decides the status, by the same test with which SubmitDrawing chooses
// between an unfinished and a finished upload.
PaintingStatus EaselPaintingCanvas::GetPaintingStatus() const {
    return IsBlank(LoginManager::GetDraftPaintingID(CurrentEaselSlot())) ? PaintingStatus::Blank
                                                                          : PaintingStatus::NeedsFixing;
}

// Shows what the login record holds for the current slot, and a blank canvas without user data or
// a draft URL. Start, login changes and the lever all come through here.
void EaselPaintingCanvas::RefreshDraft() {
    std::optional<std::string> url = LoginManager::GetDraftPaintingURL(CurrentEaselSlot());
    if (LoginManager::HasUserData() && !IsBlank(url)) LoadDraftTexture(*url);
    else SetCanvasToBlankWhiteTexture();
}

void EaselPaintingCanvas::LoadDraftFromIDAndURL(const std::string& id, const std::string& draftURL, int easelSlot) {
    LoginManager::SetDraftPaintingURL(draftURL, easelSlot);
    LoginManager::SetDraftPaintingID(id, easelSlot);
    // Another slot's draft is only recorded; RefreshDraft loads it from the record once that slot
    // becomes current.
    if (easelSlot == CurrentEaselSlot()) LoadDraftTexture(draftURL);
}

// Each load takes a new number from draftRequest, and its reply counts only while that number is
// the latest: if load 5 is still out when load 6 starts, reply 5 is dropped. The old stroke log
// goes at once, so it is never paired with the incoming picture.
void EaselPaintingCanvas::LoadDraftTexture(const std::string& draftURL) {
    const int request = ++runtime.draftRequest;
    runtime.draftStrokeLog.reset();
    // The request number alone is not enough: the lever stores the new slot well before
    // RefreshDraft raises the number, and a reply arriving in between is caught by the slot check.
    const int slot = CurrentEaselSlot();
    const std::optional<std::string> user = LoginManager::CurrentID();
    engine::Ref<EaselPaintingCanvas> self(this);
    StartRoutine(NetUtility::GetTexture(
        draftURL,
        [self, request, slot, user](NetTexture tex, const Bytes&) {
            EaselPaintingCanvas* easel = self.Get();
            if (!easel || !tex) return;
            // The player has moved on since: this draft belongs to what was shown before.
            if (request != easel->runtime.draftRequest || slot != CurrentEaselSlot() || user != LoginManager::CurrentID())
                return;
            easel->SetCanvasTexture(std::move(tex));
            // The log is asked for only after its picture is on the canvas, under the same request
            // number, so whatever replaces the picture also invalidates the log's reply.
            easel->LoadDraftStrokeLog(request, slot);
        },
        [] {}, false));
}

// Second half of LoadDraftTexture. It takes no new number, and repeats the three checks because
// slot, account or picture may change again while the log is on its way. If the request fails, the
// draft simply has no log.
void EaselPaintingCanvas::LoadDraftStrokeLog(int request, int slot) {
    ArtNetworking* net = ArtNetworking::Instance();
    const std::optional<std::string> user = LoginManager::CurrentID();
    if (!net || !user) return;
    engine::Ref<EaselPaintingCanvas> self(this);
    net->GetDraftLog(*user, slot, Completion<std::string>([self, request, slot, user](engine::Result<std::string> reply) {
        EaselPaintingCanvas* easel = self.Get();
        if (!easel || !reply.ok()) return;
        if (request != easel->runtime.draftRequest || slot != CurrentEaselSlot() || user != LoginManager::CurrentID())
            return;
        easel->runtime.draftStrokeLog = protocol::DecodeStrokeLog(*reply);
    }));
}

void EaselPaintingCanvas::SetCanvasToBlankWhiteTexture() {
    // No request is made here, yet the number goes up: a draft still loading would otherwise
    // replace the blank canvas when it arrives.
    ++runtime.draftRequest;
    runtime.draftStrokeLog.reset();
    SetCanvasTexture(PaintingCanvasTemplate::BlankTexture());
}

void EaselPaintingCanvas::TryClearDraft(const std::string& ignored) {
    (void)ignored;
    TryClearDraftOfSlot(CurrentEaselSlot());
}

// Asks the server to clear the current user's draft in that slot; the canvas is left alone.
// ClearDraft does both for the current slot.
void EaselPaintingCanvas::TryClearDraftOfSlot(int easelSlot) {
    std::optional<std::string> userId = LoginManager::CurrentID();
    if (!userId) return;
    if (ArtNetworking* net = ArtNetworking::Instance()) net->ClearDraft(*userId, easelSlot, ArtNetworking::TextCallback());
}

// Uploads the slot's painting: as a new unfinished one if the slot has no draft id, else as the
// finished version of the painting with that id. `uploading` refuses a second submission until the
// reply is in, and keeps the lever and the easel from being used meanwhile.
void EaselPaintingCanvas::SubmitDrawing(engine::Texture2DPtr tex, engine::Texture2DPtr prevTex) {
    (void)prevTex;
    ArtNetworking* net = ArtNetworking::Instance();
    if (!tex || !net || runtime.uploading) return;
    // The slot is taken now: the reply may come after the player has pulled the lever,
    // and it is this slot's draft that was submitted.
    const int slot = CurrentEaselSlot();
    const std::optional<std::string> draftId = LoginManager::GetDraftPaintingID(slot);
    runtime.uploading = true;
    engine::Ref<EaselPaintingCanvas> self(this);
    // The stroke log travels with the callback, so strokes recorded for a later painting cannot
    // mix with it; on success it is put back and sent under the server's reply. The texture is
    // kept too, for OnSubmitted to show again after a failure.
    Completion<std::string> done([self, slot, tex, user = LoginManager::CurrentID(),
                                  log = std::move(pendingStrokeLog)](engine::Result<std::string> reply) mutable {
        EaselPaintingCanvas* easel = self.Get();
        if (!easel) return;
        if (reply.ok()) {
            easel->pendingStrokeLog = std::move(log);
            easel->SendPendingStrokeLog(*reply);
        }
        // Another account's slots are not this painting's.
        if (user != LoginManager::CurrentID()) {
            easel->runtime.uploading = false;
            return;
        }
        easel->OnSubmitted(slot, reply.ok(), tex);
    });
    if (IsBlank(draftId)) {
        net->SendUnfinishedImage(tex->EncodeToPNG(), done);
    } else {
        // Only the id is filled in, naming the painting that this upload finishes.
        auto record = std::make_shared<protocol::FileData>();
        record->id = *draftId;
        net->SendFinishedImage(tex->EncodeToPNG(), record, done);
    }
}

// Called only while the submitting account is still logged in, which matters because
// TryClearDraftOfSlot acts on the current user.
void EaselPaintingCanvas::OnSubmitted(int easelSlot, bool succeeded, engine::Texture2DPtr tex) {
    runtime.uploading = false;
    if (!succeeded) {
        // Nothing is lost: the painting stays on the easel and in its slot, to be sent again.
        engine::Log::Warning("Easel: the painting could not be uploaded; it stays on the easel");
        if (easelSlot == CurrentEaselSlot()) SetCanvasTexture(std::move(tex));
        return;
    }
    // The submitted slot is cleared even if another one is now on show; the send-off plays only if
    // the player would see the submitted painting leave.
    TryClearDraftOfSlot(easelSlot);
    if (easelSlot == CurrentEaselSlot()) AnimateAndSetToBlank();
}

void EaselPaintingCanvas::ClearDraft() {
    TryClearDraft();
    SetCanvasToBlankWhiteTexture();
}

// A running send-off is stopped first, or two routines would move the same canvas.
void EaselPaintingCanvas::AnimateAndSetToBlank() {
    AnimRoutines::EnsureRoutineStopped(*this, runtime.animateRoutine);
    runtime.animateRoutine = StartRoutine(SendOffRoutine());
}

// Waits, lifts the finished painting away, swaps in the blank texture at the top, then puts the
// canvas back at its rest position and grows it from nothing to full scale. Without a canvas
// transform only the swap is done.
engine::Routine EaselPaintingCanvas::SendOffRoutine() {
    engine::Ref<engine::Transform> moved = canvasTransform;
    if (!moved) {
        SetCanvasToBlankWhiteTexture();
        runtime.animateRoutine.Reset();
        co_return;
    }
    // From the rest pose, so a send-off cut short by the next one starts clean.
    const engine::Vector3 start = runtime.restPosition.value_or(moved->localPosition());
    const engine::Vector3 scale = runtime.restScale;
    moved->SetLocalPosition(start);
    moved->SetLocalScale(scale);
    co_await engine::WaitSeconds{SEND_OFF_WAIT};
    auto rise = [moved, start](float progress) {
        if (engine::Transform* t = moved.Get())
            t->SetLocalPosition(start + engine::Vector3{0, Easing::easeInSine(0, SEND_OFF_RISE, progress), 0});
    };
    co_await AnimRoutines::WorldAnimRoutine(SEND_OFF_RISE_TIME, rise, nullptr);
    // The swap must wait for the rise to end, or the painting would turn white while still
    // leaving. It also drops any draft load still under way.
    SetCanvasToBlankWhiteTexture();
    if (engine::Transform* t = moved.Get()) {
        t->SetLocalPosition(start);
        // Scaled to nothing before the next frame of the animation, so the blank canvas does not
        // flash at full size; the growth starts from 0 as well.
        t->SetLocalScale(engine::Vector3{});
    }
    auto grow = [moved, scale](float progress) {
        if (engine::Transform* t = moved.Get()) t->SetLocalScale(scale * Easing::easeOutSine(0, 1, progress));
    };
    co_await AnimRoutines::WorldAnimRoutine(SEND_OFF_GROW_TIME, grow, nullptr);
    runtime.animateRoutine.Reset();
}

}  // namespace game
