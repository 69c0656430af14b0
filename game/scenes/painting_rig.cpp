// Builds the painting mode's scene objects around the player's camera rig.
#include "game/scenes/painting_rig.h"

#include "engine/core/game_object.h"
#include "engine/core/layer_mask.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"
#include "game/attractions/splat_manager.h"
#include "game/net/net_utility.h"
#include "game/painting/drawing_util.h"
#include "game/painting/stroke_engine_parts.h"
#include "game/painting/uploading_indicator.h"
#include "game/settings/dark_mode_theme.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Ref;

// Kept square in front of the canvas for the session; the bake draws with a draw list,
// so this camera never renders on its own.
engine::Camera* BuildRenderCamera(engine::Transform* parent) {
    GameObject* go = GameObject::Create("Render Camera", parent);
    auto* cam = go->AddComponent<engine::Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 0.5f;
    // Paint shot onto the wall behind a canvas must never end up in the painting.
    cam->cullingMask = engine::LayerMask::EVERYTHING & ~engine::LayerMask::GetMask(SplatManager::SPLAT_LAYER_NAME);
    cam->SetEnabled(false);
    return cam;
}

uint32_t PaintingCanvasMask() {
    const int layer = engine::LayerMask::NameToLayer("PaintingCanvas");
    return layer >= 0 ? 1u << layer : 0u;
}

// The banner follows uploads while it exists; the subscriptions go with it.
void ConnectUploadBanner() {
    UploadingIndicator* banner = UploadingIndicator::instance.Get();
    if (!banner) return;
    Ref<UploadingIndicator> owner(banner);
    NetUtility::uploadStarted.Add(owner, [] {
        if (UploadingIndicator* b = UploadingIndicator::instance.Get()) b->ShowUploading();
    });
    NetUtility::uploadCompleted.Add(owner, [] {
        if (UploadingIndicator* b = UploadingIndicator::instance.Get()) b->ShowUploadComplete();
    });
    NetUtility::uploadFailed.Add(owner, [] {
        if (UploadingIndicator* b = UploadingIndicator::instance.Get()) b->ShowUploadFailed();
    });
}

}  // namespace

ZoomAndRotateManager* BuildZoomManager(engine::Scene scene, Player* player) {
    GameObject* go = GameObject::Create("Zoom And Rotate Manager", scene);
    go->SetActive(false);
    auto* zoom = go->AddComponent<ZoomAndRotateManager>();
    engine::Camera* cam = player ? player->mainCamera.Get() : nullptr;
    if (cam) {
        zoom->mainCamera = Ref<engine::Camera>(cam);
        zoom->cameraZoomMoverT = Ref<engine::Transform>(cam->transform());
        if (engine::Transform* rotater = cam->transform()->parent())
            zoom->cameraRotaterT = Ref<engine::Transform>(rotater);
    }
    zoom->layerMask = engine::LayerMask(PaintingCanvasMask());
    go->SetActive(true);
    return zoom;
}

PaintingRig BuildPaintingRig(engine::Scene scene, Player* player) {
    PaintingRig rig;
    rig.zoomManager = BuildZoomManager(scene, player);

    GameObject* go = GameObject::Create("Drawing System", scene);
    // Wired while inactive, so its creation step sees the template and the textures.
    go->SetActive(false);
    auto* ds = go->AddComponent<DrawingSystem>();
    engine::Transform* t = go->transform();
    BuildStrokeEngineParts(*ds, t);
    ds->renderCamera = Ref<engine::Camera>(BuildRenderCamera(t));
    ds->layerMask = PaintingCanvasMask();
    ds->zoomManager = Ref<ZoomAndRotateManager>(rig.zoomManager);
    go->SetActive(true);
    rig.drawingSystem = ds;

    DrawingUI* ui = DrawingUI::Build(ds, rig.zoomManager);
    DarkModeTheme::Follow(ui->transform());
    rig.drawingUI = ui;
    Ref<DrawingUI> panel(ui);
    ds->movePanel = [panel](bool moveIn) {
        DrawingUI* p = panel.Get();
        if (!p) return;
        if (moveIn) p->LayoutOnEntry();
        p->Move(moveIn);
    };
    ConnectUploadBanner();
    return rig;
}

}  // namespace game
