// The spider horse's legs: surface finding, stepping, the leg pose and hoof prints.
#include "game/attractions/spider_horse.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "game/frame/anim_routines.h"
#include "game/frame/easing.h"
#include "game/frame/physics_extension.h"
#include "game/player/input_util.h"
#include "game/settings/settings_manager.h"

namespace game {

using namespace engine;

namespace {

// Below this a step has no direction to overshoot along.
constexpr float MIN_STEP_DISTANCE = 1e-4f;
constexpr float ARC_ANGLE = 90, ARC_RADIUS = 0.5f;
constexpr int ARC_RESOLUTION = 4;
// The downward ray starts 1.5 above the tried position and is 8 long, so it finds ground down to
// 6.5 below it.
constexpr float DOWN_RAY_RAISE = 1.5f, DOWN_RAY = 8, SIDE_RAY = 4;

}  // namespace

// ---- leg ----

void SpiderHorseLeg::RemapRefs(const RefRemap& remap) {
    Component::RemapRefs(remap);
    remap(spiderHorse);
    remap(mainT);
    for (auto& j : leg) remap(j);
    remap(kneeT);
    remap(legEndPosT);
    remap(legEndPosAdjustT);
    remap(stepSource);
}

Transform* SpiderHorseLeg::Body() const {
    SpiderHorse* h = spiderHorse.Get();
    if (!h) return nullptr;
    return h->mainT ? h->mainT.Get() : h->transform();
}

// Measures the stance and the bone shares first, then detaches the target and the foot. The random
// shift comes last, so it does not enter the rest offset.
void SpiderHorseLeg::Awake() {
    Transform* body = Body();
    if (!body || !mainT || !legEndPosT) return;
    Vector3 local = body->InverseTransformPoint(mainT->position());
    local.y = 0;
    startOffsetFromBody = local;
    // Only the sideways part widens: a leg 0.4 to the side rests 1.0 to the side while ridden.
    startOffsetFromBodyRiding = {local.x * RIDING_STANCE, local.y, local.z};

    legProportions.clear();
    float total = 0;
    std::vector<float> lengths;
    for (size_t i = 1; i < leg.size(); ++i) {
        const float l = leg[i] && leg[i - 1] ? Vector3::Distance(leg[i]->position(), leg[i - 1]->position()) : 0;
        lengths.push_back(l);
        total += l;
    }
    float run = 0;
    for (float l : lengths) {
        run += l;
        // Bones of length 1, 2 and 1 give shares 0.25, 0.75 and 1. A leg of zero length gets 1
        // throughout, which avoids dividing by zero.
        legProportions.push_back(total > 0 ? run / total : 1);
    }

    // Both keep their world pose when detached. As children of the horse they would be carried
    // along by the body, and a planted foot would slide.
    mainT->SetParent(nullptr, true);
    legEndPosT->SetParent(nullptr, true);
    legEndPosT->SetPositionAndRotation(mainT->position(), mainT->rotation());
    // The foot was placed on the target just before, so this shift gives each leg a different
    // initial lag. At 0.42 at most it stays under DIFF_LIMIT and starts no step by itself.
    mainT->SetPosition(mainT->position() + mainT->forward() * Random::Range(-WITHIN_DIFF_LIMIT, WITHIN_DIFF_LIMIT));
}

void SpiderHorseLeg::OnDisable() {
    // A step cut short must not hold the other legs back.
    isAnimating = false;
}

void SpiderHorseLeg::OnDestroy() {
    // The target and the foot were taken out of the horse's hierarchy; they go with it.
    if (mainT && mainT->parent() == nullptr) Object::Destroy(mainT->gameObject());
    if (legEndPosT && legEndPosT->parent() == nullptr) Object::Destroy(legEndPosT->gameObject());
}

Vector3 SpiderHorseLeg::CurrentRestOffset() const {
    SpiderHorse* h = spiderHorse.Get();
    return h && h->isRiding ? startOffsetFromBodyRiding : startOffsetFromBody;
}

Vector3 SpiderHorseLeg::RestPosition() const {
    Transform* body = Body();
    return body ? body->TransformPoint(CurrentRestOffset()) : Vector3{};
}

// Moves the target only. The foot stays planted until LegUpdate finds the gap large enough for a
// step.
void SpiderHorseLeg::ResetPos() {
    Transform* body = Body();
    if (!body || !mainT) return;
    mainT->SetPositionAndRotation(RestPosition(), body->rotation());
}

// Used to rank the legs, so the square root is spared. A difference in rotation does not count
// here, although it can start a step in LegUpdate.
float SpiderHorseLeg::TargetEndSqrDiff() const {
    if (!mainT || !legEndPosT) return 0;
    return (mainT->position() - legEndPosT->position()).SqrMagnitude();
}

// Climbs the parents of the hit object, so a collider anywhere below the body counts as the
// horse's own. Without this the leg could take the horse itself for ground.
bool SpiderHorseLeg::OwnHit(const RaycastHit& hit) const {
    Transform* body = Body();
    for (Transform* t = hit.transform(); t; t = t->parent())
        if (t == body) return true;
    return false;
}

// A ray that meets the horse first counts as a miss. `hit` may have been filled even then, so read
// it only when this returns true.
bool SpiderHorseLeg::Cast(Vector3 origin, Vector3 direction, float distance, RaycastHit& hit) const {
    SpiderHorse* h = spiderHorse.Get();
    const uint32_t mask = h ? h->raycastMask : Physics::DEFAULT_RAYCAST_LAYERS;
    return Physics::Raycast(origin, direction, hit, distance, mask, QueryTriggerInteraction::Ignore) && !OwnHit(hit);
}

// Tries the arc first, then down, right and left in the target's own frame, so on a wall "down"
// means into the wall. The first surface found wins, because the later casts are not run after a
// success. If nothing is found, the target moves to the position through the air with its rotation
// unchanged.
void SpiderHorseLeg::MoveTarget(Vector3 position) {
    if (!mainT) return;
    SpiderHorse* h = spiderHorse.Get();
    const uint32_t mask = h ? h->raycastMask : Physics::DEFAULT_RAYCAST_LAYERS;
    const Quaternion rot = mainT->rotation();
    const Vector3 up = rot * Vector3::Up(), right = rot * Vector3::Right();
    RaycastHit hit;
    if ((PhysicsExtension::ArcCast(position, rot, ARC_ANGLE, ARC_RADIUS, ARC_RESOLUTION, mask, hit, false) &&
         !OwnHit(hit)) ||
        Cast(position + up * DOWN_RAY_RAISE, up * -1.0f, DOWN_RAY, hit) || Cast(position, right, SIDE_RAY, hit) ||
        Cast(position, right * -1.0f, SIDE_RAY, hit)) {
        OrientTargetToHit(hit);
        return;
    }
    mainT->SetPosition(position);
}

void SpiderHorseLeg::OrientTargetToHit(const RaycastHit& hit) {
    const Vector3 up = hit.normal.Normalized();
    // Mixing in up lets the target climb. With forward (0,0,1), up (0,1,0) and a wall normal of
    // (0,0,-1), forward alone would project to zero, while the mean (0,0.5,0.5) projects to
    // (0,0.5,0), straight up the wall. On level ground the up part vanishes and the heading stays.
    Vector3 forward = Vector3::ProjectOnPlane((mainT->forward() + mainT->up()) * 0.5f, up);
    if (forward.SqrMagnitude() < 1e-10f) {
        Log::Warning("was zero");
        forward = Vector3::ProjectOnPlane(mainT->up(), up);
    }
    // With no direction left in the surface there is nothing for LookRotation to face, so the
    // target takes the point and keeps its rotation.
    if (forward.SqrMagnitude() < 1e-10f) {
        mainT->SetPosition(hit.point);
        return;
    }
    mainT->SetPositionAndRotation(hit.point, Quaternion::LookRotation(forward.Normalized(), up));
}

void SpiderHorseLeg::MoveTargetForward(float distance) {
    if (mainT) MoveTarget(mainT->position() + mainT->forward() * distance);
}

void SpiderHorseLeg::RefreshTargetToColliders() {
    if (mainT) MoveTarget(mainT->position());
}

// Starts a step only while no leg holds isAnimating. MoveLeg raises that flag at once, so when one
// leg starts, the legs after it in the same HorseUpdate loop are turned away; the order of that
// loop decides who goes first.
void SpiderHorseLeg::LegUpdate() {
    SpiderHorse* h = spiderHorse.Get();
    if (!h || !mainT || !legEndPosT || h->LegsAnimatingCount() > 0) return;
    const Vector3 target = mainT->position(), foot = legEndPosT->position();
    const float d = Vector3::Distance(foot, target);
    if (d <= DIFF_LIMIT && Quaternion::Angle(legEndPosT->rotation(), mainT->rotation()) <= ANGLE_LIMIT) return;
    // A target that has strayed too far from the stance is put back instead of being stepped to.
    // The step itself is judged on a later call, from the new target.
    if (Vector3::Distance(target, RestPosition()) > REST_DRIFT_LIMIT) {
        ResetPos();
        return;
    }
    // A step that only turns the foot has no direction of travel, so no overshoot.
    const Vector3 overshoot = d > MIN_STEP_DISTANCE ? (target - foot) * (WITHIN_DIFF_LIMIT / d) : Vector3{};
    // A foot 0.7 behind lands 0.42 beyond the target, having travelled 1.12. The overshoot must
    // stay below DIFF_LIMIT, or the landing itself would call for a step back.
    MoveLeg(foot, target + overshoot, legEndPosT->rotation(), mainT->rotation());
}

void SpiderHorseLeg::MoveLeg(Vector3 legEndPos, Vector3 targetPos, Quaternion startRotation,
                             Quaternion targetRotation) {
    isAnimating = true;
    // Shared because the callback outlives this call and captures by value. It makes the release
    // and the step sound happen once per step.
    auto released = std::make_shared<bool>(false);
    Ref<Transform> foot = legEndPosT;
    AnimRoutines::CreateWorldAnimRoutine(
        *this, STEP_TIME,
        [=, this](float p) {
            if (!foot) return;
            // Rises from 0 to 1 at mid-step and falls back: p = 0.25 and p = 0.75 both give 0.5.
            // Lift and knee bend both follow it, so the foot leaves and lands with neither.
            const float a = p < 0.5f ? 2 * p : 1 - 2 * (p - 0.5f);
            const float lift = Easing::easeOutSine(0, STEP_LIFT, a);
            kneeBendDegrees = Mathf::Clamp01(a) * MAX_KNEE_BEND;
            const float e = Easing::easeInOutSine(0, 1, p);
            const Quaternion rot = Quaternion::Slerp(startRotation, targetRotation, e);
            // The lift goes along the foot's own up, so on a wall the foot moves away from the
            // wall and not towards the sky.
            const Vector3 pos = legEndPos + (targetPos - legEndPos) * Mathf::Clamp01(e) + (rot * Vector3::Up()) * lift;
            foot->SetPositionAndRotation(pos, rot);
            if (p > STEP_RELEASE && !*released) {
                *released = true;
                // Another leg may start from here, about 0.14 s into the step, while this foot
                // covers the rest of its way.
                isAnimating = false;
                if (stepSource && !stepAudio.empty()) {
                    stepSource->pitch = Random::Range(0.9f, 1.15f);
                    const auto& clip =
                        stepAudio[static_cast<size_t>(Random::Range(0, static_cast<int>(stepAudio.size())))];
                    if (stepSource->isActiveAndEnabled())
                        stepSource->PlayOneShot(clip, SettingsManager::SFXVolume() * 0.2f);
                }
            }
        },
        [this, foot] {
            isAnimating = false;
            SpiderHorse* h = spiderHorse.Get();
            if (!h || !h->hasSetColor || !foot || !leaveHoofPrint) return;
            // Multiplying on the right turns about the foot's own right axis, which lays the
            // print's xy plane into the plane the foot stands on.
            const Quaternion flat = foot->rotation() * Quaternion::AngleAxis(90, Vector3::Right());
            leaveHoofPrint(foot->position() + foot->up() * HOOF_PRINT_LIFT, flat, h->currentColor, HOOF_PRINT_SCALE);
        });
}

void SpiderHorseLeg::LateUpdate() { PoseLeg(); }

// Spreads the inner joints along the straight line from hip to foot by their cumulative shares:
// with shares 0.25 and 0.75 and a distance of 2, they sit at 0.5 and 1.5. The leg therefore
// stretches or shrinks with the distance. Joints are placed from the hip outwards, since each
// takes its up direction from the one before it.
void SpiderHorseLeg::PoseLeg() {
    if (leg.size() < 2 || !leg.front() || !leg.back() || !legEndPosAdjustT) return;
    const Vector3 hip = leg.front()->position();
    const Vector3 end = legEndPosAdjustT->position();
    const float length = Vector3::Distance(hip, end);
    if (length > 1e-5f) {
        const Vector3 u = (end - hip) * (1.0f / length);
        // The bones run along their x axis: look along u, then turn forward onto right.
        const Quaternion alongX = Quaternion::AngleAxis(-90, Vector3::Up());
        for (size_t i = 1; i + 1 < leg.size(); ++i) {
            if (!leg[i] || !leg[i - 1]) continue;
            // Shares start at the first joint after the hip, hence i - 1.
            const float share = i - 1 < legProportions.size() ? legProportions[i - 1] : 1;
            leg[i]->SetPositionAndRotation(hip + u * (length * share),
                                           Quaternion::LookRotation(u, leg[i - 1]->up()) * alongX);
        }
    }
    leg.back()->SetPositionAndRotation(end, legEndPosAdjustT->rotation());
    if (kneeT) kneeT->Rotate(properKneeRotation * kneeBendDegrees, true);
}

// ---- horse ----

void SpiderHorse::RemapRefs(const RefRemap& remap) {
    Horse::RemapRefs(remap);
    remap(frontLeftLeg);
    remap(frontRightLeg);
    remap(backLeftLeg);
    remap(backRightLeg);
    for (auto& l : legs) remap(l);
}

void SpiderHorse::Awake() {
    Horse::Awake();
    // This list gets sorted and pruned, so code that needs to know which leg is which must use the
    // four named fields, as FollowLegs does.
    legs = {frontLeftLeg, frontRightLeg, backLeftLeg, backRightLeg};
}

int SpiderHorse::LegsAnimatingCount() const {
    int n = 0;
    for (const auto& l : legs)
        if (l && l->isAnimating) ++n;
    return n;
}

void SpiderHorse::ResetLegs() {
    for (auto& l : legs)
        if (l) l->ResetPos();
}

// Steps are decided first, against the targets as the last frame left them. Then input moves the
// targets, and last the body follows them. Input never moves the body directly.
void SpiderHorse::HorseUpdate() {
    Horse::HorseUpdate();
    // Must come before the sort and the loops below, which dereference every leg without a check.
    legs.erase(std::remove_if(legs.begin(), legs.end(), [](const Ref<SpiderHorseLeg>& l) { return !l; }), legs.end());
    // The leg furthest behind its target gets the first chance to step.
    std::stable_sort(legs.begin(), legs.end(), [](const Ref<SpiderHorseLeg>& a, const Ref<SpiderHorseLeg>& b) {
        return a->TargetEndSqrDiff() > b->TargetEndSqrDiff();
    });
    for (auto& l : legs) l->LegUpdate();

    const float dt = Time::deltaTime();
    Transform* body = mainT ? mainT.Get() : transform();
    if (isRiding) {
        const Vector2 input = InputUtil::GetDirection();
        // A leg in the held part of its step is left out: its landing point was fixed when the
        // step began, so moving the target now would only open a new gap.
        if (std::fabs(input.y) > 0.01f)
            for (auto& l : legs)
                if (!l->isAnimating) l->MoveTargetForward(input.y * dt * WALK_SPEED);
        if (std::fabs(input.x) > 0.01f) {
            if (!rotateWasPressed) ResetLegs();
            const Quaternion turn = Quaternion::AngleAxis(input.x * dt * TURN_SPEED, body->up());
            for (auto& l : legs) {
                if (!l->mainT) continue;
                // Swings the target around the body's position, then turns it by the same amount.
                // At full input a frame of 0.02 s turns 1.2 degrees. The swing can take the target
                // off its surface, so it is cast again afterwards.
                const Vector3 p = body->position() + turn * (l->mainT->position() - body->position());
                l->mainT->SetPositionAndRotation(p, turn * l->mainT->rotation());
                l->RefreshTargetToColliders();
            }
        }
        rotateWasPressed = InputUtil::CTRLPressed();
    }
    FollowLegs(dt);
}

// Follows the targets, not the feet, so the body moves smoothly while single feet lag and step. It
// needs all four targets and otherwise leaves the body alone. The speed caps allow 0.06 units and
// 1.2 degrees in a frame of 0.02 s.
void SpiderHorse::FollowLegs(float dt) {
    Transform* body = mainT ? mainT.Get() : transform();
    auto target = [](const Ref<SpiderHorseLeg>& l) { return l && l->mainT ? l->mainT.Get() : nullptr; };
    Transform* fl = target(frontLeftLeg);
    Transform* fr = target(frontRightLeg);
    Transform* bl = target(backLeftLeg);
    Transform* br = target(backRightLeg);
    if (!fl || !fr || !bl || !br) return;
    auto pairMean = [](Vector3 a, Vector3 b, Vector3 c, Vector3 d) { return ((a + b) * 0.5f + (c + d) * 0.5f) * 0.5f; };
    const Vector3 pos = pairMean(fl->position(), fr->position(), bl->position(), br->position());
    const Vector3 fwd = pairMean(fl->forward(), fr->forward(), bl->forward(), br->forward());
    const Vector3 up = pairMean(fl->up(), fr->up(), bl->up(), br->up());
    body->SetPosition(Vector3::MoveTowards(body->position(), pos, BODY_SPEED * dt));
    // Directions that oppose each other can average to almost nothing; the body then keeps its
    // rotation.
    if (fwd.SqrMagnitude() > 1e-8f && up.SqrMagnitude() > 1e-8f)
        body->SetRotation(
            Quaternion::RotateTowards(body->rotation(), Quaternion::LookRotation(fwd, up), BODY_TURN * dt));
}

void SpiderHorse::Dismount(float animTime) {
    Horse::Dismount(animTime);
    // Comes after the base call because the rest position depends on isRiding.
    ResetLegs();
}

}  // namespace game
