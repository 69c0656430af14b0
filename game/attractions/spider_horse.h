// SpiderHorse: a horse carried by four procedurally stepping legs. Each leg keeps a
// target (where its foot should stand, oriented to the surface) and a foot; when a foot
// lags too far behind its target it steps there, one leg at a time, with a small
// overshoot. Targets follow the surfaces they find ahead, below or beside them, so the
// horse climbs walls; the body follows the average of its legs. Once painted, every
// completed step leaves a hoof print in the paint colour (through `leaveHoofPrint`,
// which the game's wiring connects to the splats).
// Main thread only. Depends on the horse base, the arc cast, InputUtil, the routines,
// the settings and the engine's physics queries and audio sources.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "game/attractions/horse.h"

namespace game {

class SpiderHorse;

class SpiderHorseLeg : public engine::Clonable<SpiderHorseLeg> {
public:
    engine::Ref<SpiderHorse> spiderHorse;
    engine::Ref<engine::Transform> mainT;             // the target; detached into the world at creation
    std::vector<engine::Ref<engine::Transform>> leg;  // joints, hip first, hoof last
    engine::Ref<engine::Transform> kneeT;
    engine::Vector3 properKneeRotation;               // Euler weights of the knee bend
    std::vector<float> legProportions;                // cumulative share of the leg up to each joint
    engine::Ref<engine::Transform> legEndPosT;        // the foot; detached at creation
    engine::Ref<engine::Transform> legEndPosAdjustT;  // the pose the hoof joint takes
    engine::Ref<engine::AudioSource> stepSource;
    std::vector<std::shared_ptr<engine::AudioClip>> stepAudio;
    engine::Vector3 startOffsetFromBody;
    engine::Vector3 startOffsetFromBodyRiding;
    float kneeBendDegrees = 0;  // 0..30
    bool isAnimating = false;   // a step is in its first 70 percent

    static constexpr float DIFF_LIMIT = 0.6f;
    static constexpr float WITHIN_DIFF_LIMIT = 0.42f;
    static constexpr float ANGLE_LIMIT = 45;  // degrees between foot and target
    static constexpr float REST_DRIFT_LIMIT = 0.75f;
    static constexpr float STEP_TIME = 0.2f;
    static constexpr float STEP_RELEASE = 0.7f;  // share of a step after which the next may begin
    static constexpr float STEP_LIFT = 0.2f;
    static constexpr float MAX_KNEE_BEND = 30;
    static constexpr float RIDING_STANCE = 2.5f;
    static constexpr float HOOF_PRINT_SCALE = 0.43f;
    static constexpr float HOOF_PRINT_LIFT = 0.01f;

    // A hoof print to leave: world position, rotation (the print's plane is its xy),
    // colour and scale. Empty: no prints are left.
    inline static std::function<void(engine::Vector3, engine::Quaternion, engine::Color, float)> leaveHoofPrint;

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    void LegUpdate();
    void MoveTargetForward(float distance);
    void RefreshTargetToColliders();
    void ResetPos();
    float TargetEndSqrDiff() const;
    // The rest offset in the body's frame: the wider stance while ridden.
    engine::Vector3 CurrentRestOffset() const;
    engine::Vector3 RestPosition() const;

    void MoveTarget(engine::Vector3 position);
    void OrientTargetToHit(const engine::RaycastHit& hit);
    void MoveLeg(engine::Vector3 legEndPos, engine::Vector3 targetPos, engine::Quaternion startRotation,
                 engine::Quaternion targetRotation);
    // Places the joints between the hip and the foot (the late step).
    void PoseLeg();

    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Transform* Body() const;
    bool OwnHit(const engine::RaycastHit& hit) const;
    bool Cast(engine::Vector3 origin, engine::Vector3 direction, float distance, engine::RaycastHit& hit) const;
};

class SpiderHorse : public engine::Clonable<SpiderHorse, Horse> {
public:
    engine::Ref<SpiderHorseLeg> frontLeftLeg, frontRightLeg, backLeftLeg, backRightLeg;
    std::vector<engine::Ref<SpiderHorseLeg>> legs;  // re-sorted every frame
    bool rotateWasPressed = false;

    static constexpr float WALK_SPEED = 3;   // target units per second at full input
    static constexpr float TURN_SPEED = 60;  // degrees per second
    static constexpr float BODY_SPEED = 3;   // units per second
    static constexpr float BODY_TURN = 60;   // degrees per second

    void Awake() override;
    void HorseUpdate() override;
    void Dismount(float animTime) override;

    int LegsAnimatingCount() const;
    void ResetLegs();
    // Moves the body towards its legs' average pose by one frame of `dt`.
    void FollowLegs(float dt);
    void RemapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
