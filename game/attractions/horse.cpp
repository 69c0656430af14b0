// Mounting, dismounting, neighing and paint of every horse.
#include "game/attractions/horse.h"

#include <algorithm>
#include <span>

#include "engine/core/random.h"
#include "engine/math/mathf.h"
#include "engine/math/ray.h"
#include "engine/physics/collider.h"
#include "game/frame/anim_routines.h"
#include "game/frame/easing.h"
#include "game/player/input_util.h"
#include "game/player/player.h"
#include "game/settings/audio_manager.h"
#include "game/settings/localizer.h"

namespace game {

using namespace engine;

namespace {

// Only the turn about the vertical axis of `q`.
Quaternion HeadingOnly(Quaternion q) {
    // A ride passes through three states held in isAnimating and isRiding: gliding on, riding, and
    // gliding off. Ride and Dismount each set up a timed animation whose end callback moves to the
    // next state, and HorseUpdate reads input only while riding. The player's interaction step
    // starts the ride and supplies the callback that releases the player afterwards. Dismount
    // picks its landing side by casting rays that skip the horse's own colliders.
    Vector3 f = q * Vector3::Forward();
    f.y = 0;
    // A rotation that looks straight up or down has no heading, and normalizing its near-zero
    // remainder would give a useless direction.
    if (f.SqrMagnitude() < 1e-8f) return Quaternion::Identity();
    return Quaternion::LookRotation(f.Normalized(), Vector3::Up());
}

float Eased(float p) { return Easing::easeInOutSine(0, 1, p); }

}  // namespace

void Horse::RemapRefs(const RefRemap& remap) {
    InteractableObject::RemapRefs(remap);
    remap(mainT);
    remap(ridingPosT);
    for (auto& r : mainRenderers) remap(r);
    remap(firstPersonController);
}

std::string Horse::InteractVerb() const { return Localizer::GetText("ride"); }

void Horse::HorseUpdate() {
    // isRiding is false during both glides, so a second press cannot start another dismount and no
    // neigh sounds until the rider is seated.
    if (!isRiding) return;
    if (InputUtil::Interact.WasPressed() || InputUtil::Cancel.WasPressed()) {
        Dismount(DISMOUNT_TIME);
    } else if (InputUtil::Neigh.WasPressed() && !neighAudio.empty()) {
        const auto& clip = neighAudio[static_cast<size_t>(Random::Range(0, static_cast<int>(neighAudio.size())))];
        if (AudioManager* sounds = AudioManager::Instance()) sounds->PlaySFX(clip, 0.5f, Random::Range(0.85f, 1.15f));
    }
}

void Horse::Ride(FirstPersonController& controller, std::function<void()> exit) {
    firstPersonController = Ref<FirstPersonController>(&controller);
    onExit = std::move(exit);
    Transform* body = controller.mainT.Get();
    Transform* cam = controller.cameraT.Get();
    if (!body || !ridingPosT) return;
    // The world pose is kept, so the rider does not jump. The local position is now the offset
    // from the saddle, which the glide shrinks to zero even if the horse moves meanwhile.
    body->SetParent(ridingPosT.Get(), true);
    const Vector3 startPos = body->localPosition();
    const Quaternion startRot = body->localRotation();
    const Quaternion startCam = cam ? cam->localRotation() : Quaternion::Identity();
    const float startCrouch = controller.CrouchLevel();
    isAnimating = true;
    Ref<FirstPersonController> fpc = firstPersonController;
    Ref<Transform> bodyRef(body);
    AnimRoutines::CreateWorldAnimRoutine(
        *this, MOUNT_TIME,
        [=](float p) {
            if (!fpc || !bodyRef) return;
            const float e = Eased(p);
            // Runs from 1 to 0 and scales both the offset and the crouch: a rider 2 units away is
            // 1 unit away when e is 0.5.
            const float rest = 1 - Mathf::Clamp01(e);
            bodyRef->SetLocalPosition(startPos * rest);
            fpc->SetRotations(Quaternion::Slerp(startRot, Quaternion::Identity(), e),
                              Quaternion::Slerp(startCam, Quaternion::Identity(), e));
            fpc->SetCrouchLevel(startCrouch * rest);
        },
        [this] {
            // Riding begins only here, with the rider in place; until then isAnimating makes the
            // interaction step refuse another mount.
            isAnimating = false;
            isRiding = true;
        });
}

bool Horse::IsOwnCollider(const RaycastHit& hit) const {
    Transform* t = hit.transform();
    Transform* root = mainT ? mainT.Get() : transform();
    // Climbs from the hit part towards the top of the hierarchy, so a collider on a deeply nested
    // leg still counts as the horse's. A hit without a transform counts as foreign.
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}

float Horse::FreeDistance(Vector3 origin, Vector3 direction, float distance) {
    // Fills the member array, which holds at most 10 hits and is overwritten by the next call. If
    // every hit is the horse's own, the whole distance is reported free.
    const int n = Physics::RaycastNonAlloc(Ray{origin, direction}, std::span<RaycastHit>(hits), distance, raycastMask,
                                           QueryTriggerInteraction::Ignore);
    for (int i = 0; i < n; ++i)  // nearest first; the horse's own parts are not in the way
        if (!IsOwnCollider(hits[static_cast<size_t>(i)])) return hits[static_cast<size_t>(i)].distance;
    return distance;
}

float Horse::DismountSideOffset() {
    Transform* root = mainT ? mainT.Get() : transform();
    const Vector3 origin = root->position() + Vector3::Up() * SIDE_TEST_HEIGHT;
    const Vector3 right = root->right();
    const float offset = DISMOUNT_POS_RIGHT.x;
    // A side is free when nothing stands within the test's reach. The right side is
    // preferred; the left is tested too, so that a wall there is never stepped into.
    const float rightFree = FreeDistance(origin, right, SIDE_TEST_DISTANCE);
    // The reach of 2 exceeds the offset of 1.6, so a free side leaves room beyond the landing
    // point.
    if (rightFree >= SIDE_TEST_DISTANCE) return offset;
    const float leftFree = FreeDistance(origin, right * -1.0f, SIDE_TEST_DISTANCE);
    if (leftFree >= SIDE_TEST_DISTANCE) return -offset;
    // Both tight: the roomier side, only as far as leaves the rider's body clear.
    const bool left = leftFree >= rightFree;
    // With 0.9 free on the right and 1.4 on the left, the left wins and the result is -(1.4 - 0.5)
    // = -0.9. With 0.3 on both sides the reach is 0 and the rider comes down in line with the
    // saddle; Dismount then treats it as the right side, since its test is side < 0.
    const float reach = std::clamp((left ? leftFree : rightFree) - RIDER_CLEARANCE, 0.0f, offset);
    return left ? -reach : reach;
}

void Horse::Dismount(float animTime) {
    FirstPersonController* fpc = firstPersonController.Get();
    Transform* body = fpc ? fpc->mainT.Get() : nullptr;
    // Leaves before any state changes, so a dismount that cannot start keeps the rider mounted.
    if (!fpc || !body || !ridingPosT) return;
    // Measured before the rider is detached: while it hangs under the horse's root, its own
    // colliders are skipped like the horse's.
    const float side = DismountSideOffset();
    const bool left = side < 0;
    Vector3 endPos = ridingPosT->TransformPoint({side, DISMOUNT_POS_LEFT.y, 0});
    // On a tilted horse the sideways offset can point upwards; the landing point is never above
    // the saddle.
    endPos.y = std::min(endPos.y, ridingPosT->position().y);
    // 290 degrees is the same turn as -70, so the two sides mirror each other. HeadingOnly drops
    // the horse's tilt, leaving the rider upright.
    const Quaternion endRot = HeadingOnly(
        ridingPosT->rotation() * Quaternion::AngleAxis(left ? DISMOUNT_YAW_LEFT : DISMOUNT_YAW_RIGHT, Vector3::Up()));

    isRiding = false;
    // Unlike mounting, this glide runs in world space towards a fixed point, so the horse no
    // longer carries the rider.
    body->SetParent(nullptr, true);
    const Vector3 startPos = body->position();
    const Quaternion startRot = body->rotation();
    const Quaternion cam = fpc->cameraT ? fpc->cameraT->localRotation() : Quaternion::Identity();
    isAnimating = true;
    Ref<FirstPersonController> fpcRef = firstPersonController;
    Ref<Transform> bodyRef(body);
    AnimRoutines::CreateWorldAnimRoutine(
        *this, animTime,
        [=](float p) {
            if (!fpcRef || !bodyRef) return;
            const float e = Eased(p);
            bodyRef->SetPosition(startPos + (endPos - startPos) * Mathf::Clamp01(e));
            fpcRef->SetRotations(Quaternion::Slerp(startRot, endRot, e), cam);
        },
        [this] {
            firstPersonController.Reset();
            // Moved out and cleared before the call, so it runs once and a callback stored during
            // the call is not wiped.
            std::function<void()> exit = std::move(static_cast<std::function<void()>&>(onExit));
            onExit = nullptr;
            if (exit) exit();
            isAnimating = false;
        });
}

void Horse::SetColor(Color color) {
    currentColor = color;
    // Tells a horse painted white from an unpainted one, whose currentColor is white as well.
    hasSetColor = true;
    for (auto& r : mainRenderers)
        if (Renderer* renderer = r.Get()) renderer->material()->SetColor(color);
}

Color Horse::GetColor() const {
    if (hasSetColor) return currentColor;
    // While unpainted, each call draws afresh, so two calls may differ. Without a player or brush
    // colours the result is the default white.
    std::vector<Color> colors;
    if (Player* p = Player::instance.Get()) colors = p->BrushColors();
    if (colors.empty()) return currentColor;
    return colors[static_cast<size_t>(Random::Range(0, static_cast<int>(colors.size())))];
}

void Horse::RegisterInteraction() {
    Player::RegisterInteraction("horse", Player::ORDER_HORSE, [](Player& player, InteractableObject& io) {
        auto* horse = dynamic_cast<Horse*>(&io);
        if (!horse) return false;
        // A busy horse, or a player without a controller, returns true without mounting; false is
        // returned only for objects that are not horses.
        if (!player.firstPersonController || horse->isRiding || horse->isAnimating) return true;
        player.SetHorse(horse);
        // The callback runs after the whole ride, when the player may be gone, so it holds a
        // reference to look up again instead of the bare one.
        Ref<Player> self(&player);
        horse->Ride(*player.firstPersonController, [self] {
            Player* p = self.Get();
            if (!p) return;
            if (FirstPersonController* fpc = p->firstPersonController.Get()) {
                fpc->ResetMouseLook();
                fpc->ResetCameraRotation();
            }
            p->SetHorse(nullptr);
        });
        return true;
    });
}

}  // namespace game
