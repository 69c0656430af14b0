// Targeting of usable objects.
#include "game/player/player_interaction.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "game/player/input_util.h"
#include "game/settings/settings_manager.h"

namespace game {

using engine::Vector3;

// Turns the player's view or a screen tap into the usable object it points at. Both entry points
// cast into the physics world using layerMask, then pass the hit to TryGetInteractableObject,
// which finds the component near the struck object and applies the facing rule. The view direction
// comes from mainCameraTransform, which is filled from mainCamera at creation if only the camera
// was wired.
void PlayerInteraction::Awake() {
    if (!mainCameraTransform && mainCamera) mainCameraTransform = engine::Ref<engine::Transform>(mainCamera->transform());
}

engine::Transform* PlayerInteraction::CameraTransform() const {
    if (mainCameraTransform) return mainCameraTransform.Get();
    return mainCamera ? mainCamera->transform() : nullptr;
}

InteractableObject* PlayerInteraction::GetNearestInteractableObject() {
    engine::Transform* cam = CameraTransform();
    if (!cam) return nullptr;
    float distance = SettingsManager::InteractionDistance();
    Vector3 origin = cam->position();
    Vector3 forward = cam->forward();
    engine::RaycastHit hit;
    InteractableObject* io = nullptr;
    // Whatever the thin ray strikes settles the search, even when it is a plain wall or an object
    // that fails the facing rule. The sweep below runs only when the ray strikes nothing, so it
    // can't pick a target behind an obstacle in the centre of the view.
    if (engine::Physics::Raycast(origin, forward, hit, distance, layerMask)) {
        TryGetInteractableObject(hit, forward, io);
        return io;
    }
    // The thin ray missed: a fatter sweep forgives a near miss. It only takes what lies
    // within the interaction distance, like the ray, so the reach stays the same.
    if (engine::Physics::SphereCast(origin, SPHERE_CAST_RADIUS, forward, hit, distance, layerMask) &&
        (hit.point - origin).Magnitude() <= distance) {
        TryGetInteractableObject(hit, forward, io);
    }
    return io;
}

bool PlayerInteraction::TryGetTappedInteractableObject(InteractableObject*& io) {
    io = nullptr;
    // Tapping needs the Camera itself to turn a screen point into a ray, so a camera transform
    // alone is not enough here.
    if (!InputUtil::IsMobile() || !engine::Input::HasTouchscreen() || !mainCamera) return false;
    engine::Transform* cam = CameraTransform();
    // The facing rule is judged by where the camera looks, not by the slanted ray through the tap.
    Vector3 forward = cam ? cam->forward() : Vector3::Forward();
    for (const engine::Touch& touch : engine::Input::Touches()) {
        if (!touch.tapThisFrame) continue;
        engine::Ray ray = mainCamera->ScreenPointToRay(Vector3(touch.position, 0));
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(ray, hit, TAP_DISTANCE, layerMask)) continue;
        // A tap that finds nothing usable does not end the loop, so another finger's tap in the
        // same frame can still count.
        if (TryGetInteractableObject(hit, forward, io)) return true;
    }
    io = nullptr;
    return false;
}

bool PlayerInteraction::TryGetInteractableObject(const engine::RaycastHit& hit, Vector3 direction,
                                                 InteractableObject*& io) {
    io = nullptr;
    engine::Transform* ht = hit.transform();
    if (!ht) return false;
    InteractableObject* found = GetInteractableObject(ht->gameObject());
    if (found && IsFacing(*found, direction)) {
        io = found;
        return true;
    }
    return false;
}

InteractableObject* PlayerInteraction::GetInteractableObject(engine::GameObject* go) {
    if (!go) return nullptr;
    if (auto* io = go->GetComponent<InteractableObject>()) return io;
    if (auto* io = go->GetComponentInChildren<InteractableObject>()) return io;
    return go->GetComponentInParent<InteractableObject>();
}

bool PlayerInteraction::IsFacing(const InteractableObject& interactiveObject, Vector3 playerFaceDirection) {
    if (!interactiveObject.MustBeFacing()) return true;
    const engine::Transform* facing = interactiveObject.t ? interactiveObject.t.Get() : interactiveObject.transform();
    // The object's forward must point the same way as the view: view (0,0,1) against forward
    // (0,0,1) gives 1 and passes, while side-on gives 0 and fails.
    return Vector3::Dot(playerFaceDirection, facing->forward()) > 0;
}

}  // namespace game
