// GalleryPaintingCanvas: a painting hung in a gallery, made from a server record (or
// blank) by whoever fills the gallery. Its status picks its frame, its paint-me or
// fix-this sign and the barrier in front of a finished painting; it downloads its images
// through the byte cache, rises into place before it can be used, and on submit sends
// the painting on: a blank canvas uploads a new step-one painting, a step-one painting
// uploads its completion. A record whose image cannot be had is replaced with the next
// record of the same kind (from `nextRecordSource`), and the canvas removes itself when
// there is none. Once its image is in, a plaque under it names the painters; a rank
// number, when it has one, stands above it.
// Main thread only. Depends on the canvas base, the server client, the frame's animation
// routines and distance culling, and the engine's sprites and text. Of the gallery that
// creates it, it only borrows the art feed's object (when there is one) to rise on;
// nothing of the painting mode.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/render/material.h"
#include "engine/ui/text_label.h"
#include "game/frame/cull_when_far_from_player.h"
#include "game/gallery/painting_canvas.h"
#include "game/net/net_utility.h"

namespace game {

class GalleryPaintingCanvas : public engine::Clonable<GalleryPaintingCanvas, PaintingCanvas> {
public:
    static constexpr float MOVE_INTO_POSITION_TIME = 0.75f;
    static constexpr float SEND_TO_EASEL_TIME = 2.0f;
    static constexpr float SEND_TO_EASEL_RISE = 20.0f;
    static constexpr float REPORT_DISSOLVE_TIME = 2.5f;
    static constexpr float PLAQUE_FONT_SIZE = 36.0f;
    static constexpr float PLAQUE_MIN_FONT_SIZE = 20.0f;

    engine::Ref<engine::SpriteRenderer> frameRenderer;
    std::shared_ptr<engine::Sprite> blankFrame, needsFixingFrame, completeFrame, hallOfFameFrame;
    engine::Ref<engine::GameObject> paintMeSign;
    engine::Ref<engine::GameObject> fixThisSign;
    engine::Ref<engine::GameObject> barrier;
    engine::Ref<engine::TextLabel> indexText;
    // The plaque under the painting naming its painters, and its text.
    engine::Ref<engine::GameObject> plaque;
    engine::Ref<engine::TextLabel> plaqueText;
    std::shared_ptr<engine::Material> reportDissolveMaterial;
    engine::Ref<CullWhenFarFromPlayer> cullWhenFarFromPlayer;
    bool interactable = false;
    PaintingStatus paintingStatus = PaintingStatus::Blank;
    bool locked = false;

    // The next record to hang in place of one whose image failed: asked with `NeedsFixing`
    // for a step-one record and `Complete` for a step-two one; nothing when the feed has
    // none left. Set by whoever fills the gallery; unset, the canvas gives up at once.
    std::function<std::shared_ptr<protocol::FileData>(PaintingStatus kind)> nextRecordSource;

    // Hangs `data` (or a blank canvas for none) with `status`; `index` above 0 is shown
    // as a rank number.
    void SetupForData(std::shared_ptr<protocol::FileData> data, PaintingStatus status, int index);
    void RefreshForPaintingStatus();
    // The painters as the plaque names them: "first & second", the first alone for a
    // painting of one image (or when only one is known), nothing when neither is.
    static std::string PlaqueText(const protocol::FileData& data);
    // Shows the plaque for the record, or hides it when it names nobody.
    void RefreshPlaque();
    std::shared_ptr<engine::Sprite> GetFrameForStatus() const;
    bool Locked() const { return locked; }
    void SetLocked(bool value);
    void MoveIntoPosition();
    void DoReportDissolve();

    std::string InteractVerb() const override;
    bool Interactable() const override { return interactable; }
    PaintingStatus GetPaintingStatus() const override { return paintingStatus; }
    void SetPaintingStatus(PaintingStatus status) override;
    void SubmitDrawing(engine::Texture2DPtr tex, engine::Texture2DPtr prevTex) override;
    void AnimateSendCanvasToEasel() override;

    void RemapRefs(const engine::RefRemap& remap) override {
        PaintingCanvas::RemapRefs(remap);
        remap(frameRenderer);
        remap(paintMeSign);
        remap(fixThisSign);
        remap(barrier);
        remap(indexText);
        remap(plaque);
        remap(plaqueText);
        remap(cullWhenFarFromPlayer);
    }

private:
    // Downloads the record's main image (then its original), or falls back on failure.
    void LoadRecord(PaintingStatus status);
    void OnMainTexture(PaintingStatus status, NetTexture tex, const Bytes& bytes);
    void OnMainFailed(PaintingStatus status);
    void EnableCulling();

    // Downloads and animations in flight belong to this instance; a clone starts its own.
    struct Runtime {
        engine::RoutineHandle loadRoutine;
        engine::RoutineHandle moveRoutine;
        engine::Ref<engine::Component> moveHost;  // where the rise runs
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
