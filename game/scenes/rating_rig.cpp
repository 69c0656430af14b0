// Builds rating mode's scene objects around the player's camera rig.
#include "game/scenes/rating_rig.h"

#include "engine/core/game_object.h"
#include "game/rating/rating_interaction.h"
#include "game/scenes/painting_rig.h"
#include "game/settings/dark_mode_theme.h"

namespace game {

RatingRig BuildRatingRig(engine::Scene scene, Player* player) {
    RatingRig rig;
    // One manager owns the camera's field of view: the painting rig's when it exists.
    rig.zoomManager = engine::FindObjectOfType<ZoomAndRotateManager>();
    if (!rig.zoomManager) rig.zoomManager = BuildZoomManager(scene, player);

    engine::GameObject* go = engine::GameObject::Create("Rating System", scene);
    auto* rating = go->AddComponent<RatingSystem>();
    rating->zoomManager = engine::Ref<ZoomAndRotateManager>(rig.zoomManager);
    rig.ratingSystem = rating;

    RatingUI* ui = RatingUI::Build(rating, rig.zoomManager);
    ui->timelapseViewer = engine::Ref<TimelapseViewer>(TimelapseViewer::Build());
    DarkModeTheme::Follow(ui->canvasT->transform());
    rating->ratingUI = engine::Ref<RatingUI>(ui);
    rig.ratingUI = ui;

    RatingInteraction::Register();
    return rig;
}

}  // namespace game
