// Steady spin.
#include "game/frame/rotator.h"

#include "engine/core/time.h"

namespace game {

void Rotator::Update() {
    engine::Transform* t = mainTransform ? mainTransform.Get() : transform();
    // Scaled by frame time, a rate of 90 turns 9 degrees in 0.1 s.
    t->Rotate(rotation * engine::Time::deltaTime(), true);
}

}  // namespace game
