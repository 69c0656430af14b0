// Entering rating mode from the player.
#include "game/rating/rating_interaction.h"

#include "engine/core/game_object.h"
#include "game/gallery/gallery_painting_canvas.h"
#include "game/player/player.h"
#include "game/rating/rating_system.h"

namespace game {

namespace {

// The camera rig the glide moves: two levels above the camera (the rig above the zoom
// and roll transforms), or the nearest ancestor there is in a flatter rig.
engine::Transform* CameraRig(engine::Camera& camera) {
    engine::Transform* t = camera.transform();
    if (t->parent()) t = t->parent();
    if (t->parent()) t = t->parent();
    return t;
}

}  // namespace

void RatingInteraction::Register() {
    Player::RegisterInteraction(NAME, Player::ORDER_CANVAS + ORDER_OFFSET, [](Player& player, InteractableObject& io) {
        auto* canvas = dynamic_cast<PaintingCanvas*>(&io);
        return canvas && OpenCanvas(player, *canvas);
    });
}

bool RatingInteraction::OpensRatingMode(PaintingStatus status) {
    switch (status) {
        case PaintingStatus::NeedsFixingViewOnly:
        case PaintingStatus::Complete:
        case PaintingStatus::CompleteViewOnly:
        case PaintingStatus::HallOfFame:
        case PaintingStatus::MyPaintings:
        case PaintingStatus::MyLikes: return true;
        case PaintingStatus::Blank:
        case PaintingStatus::NeedsFixing: return false;
    }
    return false;
}

bool RatingInteraction::OpenCanvas(Player& player, PaintingCanvas& canvas) {
    auto* gallery = dynamic_cast<GalleryPaintingCanvas*>(&canvas);
    if (!gallery || !OpensRatingMode(gallery->GetPaintingStatus())) return false;
    RatingSystem* rating = engine::FindObjectOfType<RatingSystem>();
    engine::Camera* camera = player.mainCamera.Get();
    if (!rating || !camera) return false;
    engine::Ref<RatingSystem> ratingRef(rating);
    engine::Ref<GalleryPaintingCanvas> canvasRef(gallery);
    engine::Ref<engine::Transform> rig(CameraRig(*camera));
    // The rating system asks for the control, not the canvas: a removed painting is gone
    // before the camera is back, and the request must still be released then.
    player.EnterMode(*rating, gallery, [ratingRef, canvasRef, rig](std::function<void()> exit) {
        if (RatingSystem* r = ratingRef.Get()) r->EnterRatingMode(canvasRef.Get(), rig.Get(), std::move(exit));
    });
    return true;
}

}  // namespace game
