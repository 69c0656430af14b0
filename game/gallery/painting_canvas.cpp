// PaintingCanvas: the base behaviour shared by every canvas kind: showing textures as
// 512-pixel-a-unit sprites, ownership of the painting, and the default (empty) slots.
// Depends on the session store for the ownership test.
#include "game/gallery/painting_canvas.h"

#include "game/net/login_manager.h"

namespace game {

void PaintingCanvas::Awake() { InteractableObject::Awake(); }

void PaintingCanvas::OnEnable() {}

void PaintingCanvas::OnDisable() { hasBeenDisabled = true; }

engine::Transform* PaintingCanvas::GetT() { return canvasT ? canvasT.Get() : transform(); }

std::string PaintingCanvas::InteractVerb() const { return {}; }

bool PaintingCanvas::Interactable() const { return true; }

bool PaintingCanvas::MustBeFacing() const { return true; }

void PaintingCanvas::OnNearChanged(bool near, engine::Vector3 playerFaceDirection) {
    InteractableObject::OnNearChanged(near, playerFaceDirection);
}

std::string PaintingCanvas::ImageID() const { return fileData ? fileData->id : std::string(); }

bool PaintingCanvas::IsEasel() const { return false; }

void PaintingCanvas::SubmitDrawing(engine::Texture2DPtr tex, engine::Texture2DPtr prevTex) {
    (void)tex;
    (void)prevTex;
}

void PaintingCanvas::ClearDraft() {}

void PaintingCanvas::AnimateSendCanvasToEasel() {}

bool PaintingCanvas::IsSingleImageFile() const { return fileData && fileData->IsSingleImageFile(); }

bool PaintingCanvas::CurrentPaintingOwnedByCurrentUser() const {
    if (!fileData) return false;
    return LoginManager::PaintingIsOwnedByCurrentUser(fileData->creator1Username) ||
           LoginManager::PaintingIsOwnedByCurrentUser(fileData->creator2Username);
}

void PaintingCanvas::SetCanvasTexture(engine::Texture2DPtr tex) {
    mainTex = tex;
    ShowTexture(std::move(tex));
}

void PaintingCanvas::SetOriginalTexture(engine::Texture2DPtr tex) { originalTex = std::move(tex); }

void PaintingCanvas::ShowOriginalTexture() {
    if (originalTex) ShowTexture(originalTex);
}

void PaintingCanvas::ShowCompleteTexture() {
    if (mainTex) ShowTexture(mainTex);
}

engine::Texture2DPtr PaintingCanvas::GetCanvasTexture() const {
    engine::SpriteRenderer* sr = canvasSpriteRenderer.Get();
    if (!sr || !sr->sprite) return nullptr;
    return sr->sprite->texture();
}

void PaintingCanvas::SetCanvasTextureFilterMode(engine::FilterMode filterMode) {
    if (engine::Texture2DPtr tex = GetCanvasTexture()) tex->filterMode = filterMode;
}

void PaintingCanvas::SaveCurrentTextureToDraft(int easelSlot, std::function<void()> onComplete) {
    (void)easelSlot;
    (void)onComplete;
}

std::shared_ptr<engine::Sprite> PaintingCanvas::Get512SpriteForTex(engine::Texture2DPtr tex) {
    if (!tex) return nullptr;
    return engine::Sprite::Create(tex, engine::Rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())),
                                  {0.5f, 0.5f}, 512.0f);
}

void PaintingCanvas::ShowTexture(engine::Texture2DPtr tex) {
    engine::SpriteRenderer* sr = canvasSpriteRenderer.Get();
    if (!sr) return;
    sr->sprite = Get512SpriteForTex(std::move(tex));
}

}  // namespace game
