// AspectRatioEnforcer: field-of-view correction for narrow screens.
#include "game/frame/aspect_ratio_enforcer.h"

#include "engine/math/mathf.h"
#include "engine/render/render_system.h"

namespace game {

engine::Vector2Int AspectRatioEnforcer::CurrentScreenSize() {
    if (screenSize) return screenSize();
    return {engine::Screen::width(), engine::Screen::height()};
}

float AspectRatioEnforcer::ComputeFOVAdjust(int width, int height) {
    // Also keeps a zero height from becoming a divisor.
    if (width <= 0 || height <= 0) return 1.0f;
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    // At 4:3 this is (1.333 - 1) / 1.75 = 0.19, a multiplier of 1.19. The clamp is reached at an
    // aspect of about 0.65, so 9:16 gives the full 2.
    float x = engine::Mathf::Clamp01((TARGET_ASPECT_RATIO / aspect - 1.0f) / 1.75f);
    return 1.0f + x;
}

void AspectRatioEnforcer::Start() {
    engine::Vector2Int s = CurrentScreenSize();
    // Remembered before adjusting, because AdjustFOV reads these fields and Update compares
    // against them.
    lastWidth = s.x;
    lastHeight = s.y;
    AdjustFOV();
}

void AspectRatioEnforcer::Update() {
    engine::Vector2Int s = CurrentScreenSize();
    if (s.x != lastWidth || s.y != lastHeight) {
        lastWidth = s.x;
        lastHeight = s.y;
        AdjustFOV();
    }
}

void AspectRatioEnforcer::AdjustFOV() {
    fovAdjust = ComputeFOVAdjust(lastWidth, lastHeight);
    // Raised after the shared value is stored, so listeners read the new one.
    FOVChanged.Invoke();
}

}  // namespace game
