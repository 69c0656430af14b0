// Horse: the base of the museum's rideable horses. Using one (the player's "horse" step)
// glides the rider's body onto the saddle in a second; from then on the kind reads the
// movement input and carries the rider, the Neigh binding neighs, and Interact or Cancel
// glides the rider off to a side with room. The paint gun repaints a horse through
// SetColor (SetPainted is the same call under the name the splats use).
// Main thread only. Depends on the player (its character controller and interaction
// steps), the sound manager and settings, and the engine's physics and renderers;
// nothing of the paint gun or the scenes.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/reset_on_copy.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"
#include "engine/render/renderer.h"
#include "game/attractions/paint_shot_receiver.h"
#include "game/player/first_person_controller.h"
#include "game/player/interactable_object.h"

namespace game {

class Horse : public InteractableObject, public PaintShotReceiver {
public:
    engine::Ref<engine::Transform> mainT;       // the horse's root
    engine::Ref<engine::Transform> ridingPosT;  // the saddle point the rider is attached to
    std::vector<std::shared_ptr<engine::AudioClip>> neighAudio;
    uint32_t raycastMask = engine::Physics::DEFAULT_RAYCAST_LAYERS;  // ground and obstacles
    std::vector<engine::Ref<engine::Renderer>> mainRenderers;        // recoloured by paint

    bool isRiding = false;
    engine::Ref<FirstPersonController> firstPersonController;
    bool isAnimating = false;
    std::array<engine::RaycastHit, 10> hits;
    bool hasSetColor = false;
    engine::Color currentColor{1, 1, 1, 1};

    // Where the rider lands, in the saddle's frame.
    static constexpr engine::Vector3 DISMOUNT_POS_LEFT{-1.6f, -0.74f, 0};
    static constexpr engine::Vector3 DISMOUNT_POS_RIGHT{1.6f, -0.74f, 0};
    static constexpr float DISMOUNT_YAW_LEFT = 70, DISMOUNT_YAW_RIGHT = 290;  // degrees about up
    // The side test's reach, and the ray's height above the root.
    static constexpr float SIDE_TEST_DISTANCE = 2, SIDE_TEST_HEIGHT = 1;
    // How far the rider's body keeps from a wall when both sides are tight.
    static constexpr float RIDER_CLEARANCE = 0.5f;
    static constexpr float MOUNT_TIME = 1, DISMOUNT_TIME = 1;

    void Update() override { HorseUpdate(); }
    // The per-frame step; kinds run this base step first.
    virtual void HorseUpdate();
    // Starts the glide off the saddle, lasting `animTime` seconds.
    virtual void Dismount(float animTime);

    // Mounts: `onExit` runs when the rider is back on the ground.
    void Ride(FirstPersonController& controller, std::function<void()> onExit);
    void SetColor(engine::Color color);
    void SetPainted(engine::Color color) { SetColor(color); }
    // A paint-gun shot paints the horse its colour.
    void OnPaintShot(engine::Color color) override { SetColor(color); }
    // The paint colour, or a random brush colour of the player while unpainted.
    engine::Color GetColor() const;

    std::string InteractVerb() const override;
    bool Interactable() const override { return !isRiding; }
    bool MustBeFacing() const override { return false; }

    // Which side the rider gets off: the signed lateral offset in the saddle's frame
    // (negative: left), already shortened to keep clear of a wall when both sides are tight.
    float DismountSideOffset();
    // The player's riding step, under the name "horse" (replaces an earlier one).
    static void RegisterInteraction();

    void RemapRefs(const engine::RefRemap& remap) override;

protected:
    bool IsOwnCollider(const engine::RaycastHit& hit) const;
    // The free length along `direction` from `origin` up to `distance` (distance when clear).
    float FreeDistance(engine::Vector3 origin, engine::Vector3 direction, float distance);

private:
    engine::ResetOnCopy<std::function<void()>> onExit;
};

}  // namespace game
