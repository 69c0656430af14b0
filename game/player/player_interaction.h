// PlayerInteraction: picks the object the player is looking at (a ray from the camera
// as long as the interaction distance, with a sphere cast as a forgiving fallback) or
// tapping, and applies the facing rule. Main thread only. Depends on the engine's physics
// queries and camera, InputUtil and the settings store.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/player/interactable_object.h"

namespace game {

class PlayerInteraction : public engine::Clonable<PlayerInteraction> {
public:
    uint32_t layerMask = engine::Physics::DEFAULT_RAYCAST_LAYERS;
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Transform> mainCameraTransform;

    static constexpr float SPHERE_CAST_RADIUS = 1.0f;
    static constexpr float TAP_DISTANCE = 40.0f;

    // The usable object in reach straight ahead, or none.
    InteractableObject* GetNearestInteractableObject();
    // On touch devices: the object under a tap made this frame.
    bool TryGetTappedInteractableObject(InteractableObject*& io);
    // The hit object's interactable if the facing rule lets the player target it.
    bool TryGetInteractableObject(const engine::RaycastHit& hit, engine::Vector3 direction, InteractableObject*& io);
    // An InteractableObject on `go`, else in its children, else in its parents.
    static InteractableObject* GetInteractableObject(engine::GameObject* go);
    static bool IsFacing(const InteractableObject& interactiveObject, engine::Vector3 playerFaceDirection);

    void Awake() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainCamera);
        remap(mainCameraTransform);
    }

private:
    engine::Transform* CameraTransform() const;
};

}  // namespace game
