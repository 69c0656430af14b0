// The controls page on its own, mid-rebind.
#include "game/scenes/controls_demo.h"

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/player/controls_ui.h"
#include "game/player/input_util.h"

namespace game {
namespace {

// Sets up a camera that clears to a flat paper colour, then puts the controls page on a screen
// canvas, scrolls it and starts a rebind on one row. Rows are looked up by input action, and a
// lookup that gives null just skips its step.
void Build(engine::Scene scene) {
    engine::GameObject* camGo = engine::GameObject::Create("Main Camera", scene);
    camGo->tag = "MainCamera";
    auto* cam = camGo->AddComponent<engine::Camera>();
    cam->clearFlags = engine::CameraClearFlags::SolidColor;
    cam->backgroundColor = engine::UIStyle::PAPER;

    InputUtil::EnsureExists();
    engine::Canvas* canvas = engine::UIFactory::CreateScreenCanvas("ControlsDemoCanvas");
    ControlsUI* page = ControlsUI::Build(canvas->transform());
    // Scroll down to the painting commands, where the row being rebound is.
    SingleControlUI* undo = page->RowFor(InputUtil::Undo);
    engine::RectTransform* content = page->contentT.Get();
    // The offset comes from the row's parent, negated and less 16: a parent at y -600 puts the
    // content at 584. Without a row or content the page stays unscrolled.
    if (undo && content)
        if (auto* placed = undo->transform()->parent()->gameObject()->GetComponent<engine::RectTransform>())
            content->SetAnchoredPosition({0, -placed->anchoredPosition.y - 16});
    if (SingleControlUI* row = page->RowFor(InputUtil::FlipCanvas)) row->BeginRebind();
}

}  // namespace

void RegisterControlsDemoScene() { engine::SceneManager::RegisterScene(CONTROLS_DEMO_SCENE, Build); }

}  // namespace game
