// PaintingCanvas: the common base of every painting in the world, a sprite showing the
// painting's texture on a canvas surface that the player can target and use. It keeps the
// painting's textures (the last completed one and the step-one original beneath it), its
// server record, and shows a texture as a sprite one world unit across (512 texture pixels
// a unit). The kinds (gallery, easel, fixed) decide the status and what submitting does.
// Main thread only. Depends on the player's InteractableObject, the server records and
// the network layer; nothing of the painting mode, which builds on it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "game/gallery/painting_status.h"
#include "game/player/interactable_object.h"
#include "protocol/records.h"

namespace game {

class PaintingCanvas : public InteractableObject {
public:
    engine::Ref<engine::Transform> canvasT;                   // the canvas surface
    engine::Ref<engine::SpriteRenderer> canvasSpriteRenderer;  // shows the painting
    engine::Texture2DPtr mainTex;      // the painting as last completed
    engine::Texture2DPtr originalTex;  // the step-one painting it was painted over, if loaded
    std::shared_ptr<protocol::FileData> fileData;
    bool hasBeenDisabled = false;
    // How the painting being submitted was made (an encoded stroke log), handed over by the
    // painting mode just before SubmitDrawing; sent once the upload has succeeded.
    std::string pendingStrokeLog;

    // ---- creation and the interactable's slots ----
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    engine::Transform* GetT() override;
    std::string InteractVerb() const override;
    bool Interactable() const override;
    bool MustBeFacing() const override;
    void OnNearChanged(bool near, engine::Vector3 playerFaceDirection) override;

    // ---- the canvas's own slots ----
    virtual std::string ImageID() const;
    virtual PaintingStatus GetPaintingStatus() const = 0;
    virtual void SetPaintingStatus(PaintingStatus status) = 0;
    bool NeedsFixing() const { return GetPaintingStatus() == PaintingStatus::NeedsFixing; }
    virtual bool IsEasel() const;
    // Sends the painted texture on (upload, completion or draft, by kind); `prevTex` is
    // the texture the canvas had when painting began.
    virtual void SubmitDrawing(engine::Texture2DPtr tex, engine::Texture2DPtr prevTex);
    virtual void ClearDraft();
    virtual void AnimateSendCanvasToEasel();

    // ---- shared behaviour ----
    // Sends pendingStrokeLog as the log of painting `paintingId`, which was just uploaded.
    void SendPendingStrokeLog(const std::string& paintingId);
    bool IsSingleImageFile() const;
    bool CurrentPaintingOwnedByCurrentUser() const;
    void SetCanvasTexture(engine::Texture2DPtr tex);
    void SetOriginalTexture(engine::Texture2DPtr tex);
    void ShowOriginalTexture();
    void ShowCompleteTexture();
    // The texture of the sprite shown now (null when none).
    engine::Texture2DPtr GetCanvasTexture() const;
    void SetCanvasTextureFilterMode(engine::FilterMode filterMode);
    void SaveCurrentTextureToDraft(int easelSlot, std::function<void()> onComplete);
    static std::shared_ptr<engine::Sprite> Get512SpriteForTex(engine::Texture2DPtr tex);

    void RemapRefs(const engine::RefRemap& remap) override {
        InteractableObject::RemapRefs(remap);
        remap(canvasT);
        remap(canvasSpriteRenderer);
    }

protected:
    // Puts `tex` on the sprite renderer (no sprite for null); nothing without a renderer.
    void ShowTexture(engine::Texture2DPtr tex);
};

}  // namespace game
