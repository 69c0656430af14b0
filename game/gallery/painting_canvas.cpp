// PaintingCanvas: the base behaviour shared by every canvas kind: showing textures as
// 512-pixel-a-unit sprites, ownership of the painting, unloading while switched off and
// reloading from the byte cache, the draft upload, and the default (empty) slots.
// Depends on the session store for the ownership test and the server client.
#include "game/gallery/painting_canvas.h"

#include "engine/core/log.h"
#include "game/gallery/easel_painting_canvas.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"
#include "game/net/net_utility.h"
#include "game/settings/localizer.h"

namespace game {

namespace {
bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }
}  // namespace

void PaintingCanvas::Awake() { InteractableObject::Awake(); }

// A canvas switched off by distance culling gives back the textures it can decode again
// from the bytes it kept; switched on again it decodes them from the byte cache, so a
// painting seen before costs no request.
void PaintingCanvas::OnDisable() {
    hasBeenDisabled = true;
    if (!fileData) return;
    if (!fileData->mainBytes.empty()) {
        mainTex.reset();
        ShowTexture(nullptr);
    }
    if (!fileData->originalBytes.empty()) originalTex.reset();
}

void PaintingCanvas::OnEnable() {
    if (!hasBeenDisabled || !fileData) return;
    engine::Ref<PaintingCanvas> self(this);
    if (!mainTex && !IsBlank(fileData->path)) {
        StartRoutine(NetUtility::GetTexture(
            fileData->path,
            [self](NetTexture tex, const Bytes&) {
                if (PaintingCanvas* canvas = self.Get()) canvas->SetCanvasTexture(std::move(tex));
            },
            [] {}, true));
    }
    if (!originalTex && !IsBlank(fileData->originalPath)) {
        StartRoutine(NetUtility::GetTexture(
            fileData->originalPath,
            [self](NetTexture tex, const Bytes&) {
                if (PaintingCanvas* canvas = self.Get()) canvas->SetOriginalTexture(std::move(tex));
            },
            [] {}, true));
    }
}

engine::Transform* PaintingCanvas::GetT() { return canvasT ? canvasT.Get() : transform(); }

std::string PaintingCanvas::InteractVerb() const { return Localizer::GetText("paint"); }

bool PaintingCanvas::Interactable() const { return true; }

bool PaintingCanvas::MustBeFacing() const { return true; }

void PaintingCanvas::OnNearChanged(bool near, engine::Vector3 playerFaceDirection) {
    InteractableObject::OnNearChanged(near, playerFaceDirection);
}

std::string PaintingCanvas::ImageID() const { return fileData ? fileData->id : std::string(); }

bool PaintingCanvas::IsEasel() const { return false; }

void PaintingCanvas::SendPendingStrokeLog(const std::string& paintingId) {
    std::string log = std::move(pendingStrokeLog);
    pendingStrokeLog.clear();
    ArtNetworking* net = ArtNetworking::Instance();
    if (!net || log.empty()) return;
    net->SendStrokeLog(paintingId, std::move(log), Completion<void>([](engine::Status status) {
        // The painting is in; only its replay is missing.
        if (!status.ok()) engine::Log::Warning("The stroke log was not kept: " + status.error().message);
    }));
}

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
    std::string log = std::move(pendingStrokeLog);
    pendingStrokeLog.clear();
    EaselPaintingCanvas::SendTextureToDraft(GetCanvasTexture(), easelSlot, std::move(onComplete), std::move(log));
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
