// Floating bob.
#include "game/frame/bob_up_and_down.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"

namespace game {

void BobUpAndDown::Start() {
    mainT = engine::Ref<engine::Transform>(transform());
    // The centre of the wave is fixed here; height changes made elsewhere later are overwritten by
    // Update.
    startY = mainT->localPosition().y;
    randomOffset = engine::Random::Range(0.0f, 5.0f);
}

void BobUpAndDown::Update() {
    if (!mainT) return;
    float t = engine::Time::fixedTime();
    engine::Vector3 p = mainT->localPosition();
    // One full bob takes 2 / frequency seconds, about 6.7 with the default 0.3.
    p.y = startY + amplitude * std::sin(t * engine::Mathf::PI * frequency + randomOffset);
    mainT->SetLocalPosition(p);
}

}  // namespace game
