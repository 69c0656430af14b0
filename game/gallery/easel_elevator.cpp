// The easel's lift: proximity, the two kinds of move and the overlay that darkens it.
#include "game/gallery/easel_elevator.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "game/frame/anim_routines.h"
#include "game/frame/easing.h"
#include "game/frame/player_body.h"

namespace game {

namespace {
// Each end of a move ramps the hum for this share of the move.
constexpr float SOUND_ACCEL_SHARE = 0.25f;
}  // namespace

void EaselElevator::Awake() {
    const engine::Vector3 p = transform()->position();
    elevatorPos = {p.x, p.z};
    if (engine::Transform* t = mainTransform.Get()) ApplyBlack(t->localPosition().y);
}

void EaselElevator::Update() {
    engine::Transform* body = PlayerBody::Current();
    if (!body) return;
    const engine::Vector3 p = body->position();
    const float dx = p.x - elevatorPos.x, dz = p.z - elevatorPos.y;
    const float d2 = dx * dx + dz * dz;
    if (isUp && d2 > PROXIMITY_DISTANCE_SQR) Move(false, true);
    else if (!isUp && d2 < PROXIMITY_DISTANCE_SQR) Move(true, true);
}

bool EaselElevator::Move(bool up, bool stoppable, std::function<void()> onComplete) {
    if (runtime.unstoppableMoveRoutine.IsRunning()) return false;
    engine::Transform* t = mainTransform.Get();
    if (!t) return false;
    StopRoutine(runtime.moveRoutine);
    runtime.moveRoutine.Reset();
    isUp = up;
    engine::RoutineHandle handle = StartRoutine(DoMove(t->localPosition(), up ? upLocalPos : downLocalPos, std::move(onComplete)));
    (stoppable ? runtime.moveRoutine : runtime.unstoppableMoveRoutine) = handle;
    return true;
}

float EaselElevator::BlackAlphaForHeight(float localHeight) {
    return std::clamp((localHeight - BLACK_CLEAR_HEIGHT) / (BLACK_FULL_HEIGHT - BLACK_CLEAR_HEIGHT), 0.0f, 1.0f);
}

void EaselElevator::ApplyBlack(float localHeight) {
    engine::SpriteRenderer* black = blackRenderer.Get();
    if (!black) return;
    const float alpha = BlackAlphaForHeight(localHeight);
    black->color = engine::Color(0, 0, 0, alpha);
    // Fully clear, it is not drawn at all, so it never hides the easel rising through it.
    black->SetEnabled(alpha > 0);
}

engine::Routine EaselElevator::DoMove(engine::Vector3 startPos, engine::Vector3 endPos,
                                      std::function<void()> onComplete) {
    if (ElevatorSound* sound = elevatorSound.Get()) {
        sound->elevatorVolume = SOUND_VOLUME;
        sound->PlayElevatorSound(moveTime, moveTime * SOUND_ACCEL_SHARE);
    }
    engine::Ref<engine::Transform> moved = mainTransform;
    auto step = [this, moved, startPos, endPos](float progress) {
        engine::Transform* t = moved.Get();
        if (!t) return;
        const float eased = Easing::easeInOutSine(0, 1, progress);
        t->SetLocalPosition(engine::Vector3::Lerp(startPos, endPos, eased));
        ApplyBlack(t->localPosition().y);
    };
    co_await AnimRoutines::WorldAnimRoutine(moveTime, step, nullptr);
    // Cleared before the callback, so a move it starts is not taken for this one.
    runtime.moveRoutine.Reset();
    runtime.unstoppableMoveRoutine.Reset();
    if (onComplete) onComplete();
}

}  // namespace game
