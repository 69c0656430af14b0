// EaselPaintingCanvas: the player's own easel. It shows the draft of the current slot
// (one of three kept on the server in the user record), saves paintings as drafts,
// and submits a slot's painting either as a new step-one painting or, for a draft that
// continues a step-one painting from the galleries, as that painting's completion. A
// submitted painting flies off the easel once the server has it and a blank canvas grows
// back; an upload that fails leaves painting and draft as they were. Which slot is
// current is kept in the preferences store and cycles 1, 2, 3 through the lever.
// Main thread only. Depends on the canvas base, the session store, the server client
// and the frame's animation routines; it reads the elevator and the lever only to know
// whether they move, and nothing of the painting mode or the scenes.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "game/gallery/easel_elevator.h"
#include "game/gallery/easel_lever.h"
#include "game/gallery/painting_canvas.h"
#include "protocol/stroke_log.h"

namespace game {

class EaselPaintingCanvas : public engine::Clonable<EaselPaintingCanvas, PaintingCanvas> {
public:
    static constexpr const char* CURRENT_EASEL_SLOT_KEY = "CURRENT_EASEL_SLOT";
    static constexpr int EASEL_SLOT_COUNT = 3;
    static constexpr float SEND_OFF_WAIT = 0.55f;
    static constexpr float SEND_OFF_RISE_TIME = 2.2f;
    static constexpr float SEND_OFF_RISE = 20.0f;
    static constexpr float SEND_OFF_GROW_TIME = 2.0f;

    engine::Ref<engine::Transform> canvasTransform;  // moved and scaled by the send-off
    engine::Ref<EaselElevator> easelElevator;
    engine::Ref<EaselLever> easelLever;
    // The easel of the loaded scene.
    inline static engine::Ref<EaselPaintingCanvas> instance;

    // The current slot, 1 to 3: nothing stored, or anything stored outside 1..3, reads as
    // slot 1. Writing stores 3 for a negative slot, 0 above 3 (so 3 + 1 comes back as 1)
    // and any other as it is.
    static int CurrentEaselSlot();
    static void SetCurrentEaselSlot(int slot);

    // Uploads `tex` as the current user's draft of `easelSlot`; once the server answers
    // with the draft's URL it is stored as the slot's and `onComplete` runs. The slot's
    // draft painting id is left alone. Nothing without a login.
    // `strokeLog` (encoded), when given, goes with it, so the draft replays whole later.
    static void SendTextureToDraft(engine::Texture2DPtr tex, int easelSlot, std::function<void()> onComplete,
                                   std::string strokeLog = {});
    // How the draft on show was made, once its log has come; none for a blank canvas, a
    // draft saved without one, or while it is still on its way.
    const std::optional<protocol::StrokeLog>& DraftStrokeLog() const { return runtime.draftStrokeLog; }

    // Shows the current slot's draft, or the blank canvas without a record or a draft.
    void RefreshDraft();
    // The server put painting `id` on `easelSlot` with its draft image at `draftURL`.
    void LoadDraftFromIDAndURL(const std::string& id, const std::string& draftURL, int easelSlot);
    // Downloads a draft image (never from the byte cache: a draft changes under its URL)
    // and shows it, unless the slot or the login changed, or another draft or the blank
    // canvas was asked for, before it arrived. A failed download leaves the easel as it is.
    void LoadDraftTexture(const std::string& draftURL);
    // Fetches the log of the draft just shown (for download `request` of `slot`).
    void LoadDraftStrokeLog(int request, int slot);
    void SetCanvasToBlankWhiteTexture();
    // The send-off: the canvas rises away, a blank one grows in its place.
    void AnimateAndSetToBlank();
    // Clears the current slot's draft on the server and in the cached record when a
    // user is logged in. The text is ignored, so it can serve as an upload's callback.
    void TryClearDraft(const std::string& ignored = {});
    // The same for a given slot.
    static void TryClearDraftOfSlot(int easelSlot);
    bool IsMoving() const { return runtime.animateRoutine.IsRunning(); }
    // A submitted painting is on its way to the server.
    bool IsUploading() const { return runtime.uploading; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool Interactable() const override;
    bool IsEasel() const override { return true; }
    std::string ImageID() const override;
    PaintingStatus GetPaintingStatus() const override;
    void SetPaintingStatus(PaintingStatus status) override { (void)status; }
    void SubmitDrawing(engine::Texture2DPtr tex, engine::Texture2DPtr prevTex) override;
    void ClearDraft() override;

    void RemapRefs(const engine::RefRemap& remap) override {
        PaintingCanvas::RemapRefs(remap);
        remap(canvasTransform);
        remap(easelElevator);
        remap(easelLever);
    }

private:
    engine::Routine SendOffRoutine();
    void OnSubmitted(int easelSlot, bool succeeded, engine::Texture2DPtr tex);

    struct Runtime {
        engine::RoutineHandle animateRoutine;
        bool uploading = false;
        // Bumped by every draft asked for and every blank shown, so only the latest
        // download is shown.
        int draftRequest = 0;
        std::optional<protocol::StrokeLog> draftStrokeLog;
        // Where the send-off starts from and returns to.
        std::optional<engine::Vector3> restPosition;
        engine::Vector3 restScale{1, 1, 1};
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
