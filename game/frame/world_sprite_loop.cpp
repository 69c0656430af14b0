// Sprite loops.
#include "game/frame/world_sprite_loop.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace game {

namespace {

// The start of every loop: three frames, then a random part of one frame time.
engine::Routine Stagger(float frameTime) {
    for (int i = 0; i < 3; ++i) co_await engine::NextFrame{};
    co_await engine::WaitSeconds{engine::Random::Range(0.0f, frameTime)};
}

// Holds the frame just shown until `frameTime` of game time has gone by, counting the
// frame of the switch.
engine::Routine HoldFrame(float frameTime) {
    float t = 0;
    while (t < frameTime) {
        t += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
}

}  // namespace

void WorldSpriteLoop::OnEnable() {
    animateRoutine.Stop();
    if (sprites.empty()) {
        engine::Log::Warning("WorldSpriteLoop has no sprites: " + gameObject()->name);
        return;
    }
    animateRoutine = StartRoutine(Animate());
}

engine::Routine WorldSpriteLoop::Animate() {
    float frameTime = frameRate > 0 ? 1.0f / frameRate : 0.0f;
    co_await Stagger(frameTime);
    for (size_t i = 0;;) {
        for (auto& r : mainRenderers)
            if (r) r->sprite = sprites[i];
        if (frameTime <= 0) co_return;  // no rate: the first frame stays
        co_await HoldFrame(frameTime);
        i = (i + 1) % sprites.size();
    }
}

void WorldSpriteLoopTwoSided::OnEnable() {
    animateRoutine.Stop();
    if (frontSprites.empty()) {
        engine::Log::Warning("WorldSpriteLoopTwoSided has no sprites: " + gameObject()->name);
        return;
    }
    animateRoutine = StartRoutine(Animate());
}

engine::Routine WorldSpriteLoopTwoSided::Animate() {
    float frameTime = frameRate > 0 ? 1.0f / frameRate : 0.0f;
    co_await Stagger(frameTime);
    for (size_t i = 0;;) {
        if (frontRenderer) frontRenderer->sprite = frontSprites[i];
        if (backRenderer && !backSprites.empty()) backRenderer->sprite = backSprites[std::min(i, backSprites.size() - 1)];
        if (frameTime <= 0) co_return;
        co_await HoldFrame(frameTime);
        i = (i + 1) % frontSprites.size();
    }
}

}  // namespace game
