// Looping sprite animations on world sprites: one set of frames shown on several
// renderers, or a front and a back set on a two-sided sprite. Each time the component is
// enabled the loop restarts at frame 0 after three frames and a random part of one frame
// time, so loops placed together do not flip in step. Main thread only. Depends on the
// engine's sprite renderers, routines and random generator.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/render/sprite_renderer.h"

namespace game {

class WorldSpriteLoop : public engine::Clonable<WorldSpriteLoop> {
public:
    std::vector<engine::Ref<engine::SpriteRenderer>> mainRenderers;
    std::vector<std::shared_ptr<engine::Sprite>> sprites;  // at least one
    float frameRate = 10;  // frames per second
    engine::ResetOnCopy<engine::RoutineHandle> animateRoutine;  // a clone runs its own

    void OnEnable() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainRenderers);
    }

private:
    engine::Routine Animate();
};

class WorldSpriteLoopTwoSided : public engine::Clonable<WorldSpriteLoopTwoSided> {
public:
    engine::Ref<engine::SpriteRenderer> frontRenderer;
    engine::Ref<engine::SpriteRenderer> backRenderer;
    std::vector<std::shared_ptr<engine::Sprite>> frontSprites;
    std::vector<std::shared_ptr<engine::Sprite>> backSprites;  // at least as many as frontSprites
    float frameRate = 10;
    engine::ResetOnCopy<engine::RoutineHandle> animateRoutine;  // a clone runs its own

    void OnEnable() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(frontRenderer);
        remap(backRenderer);
    }

private:
    engine::Routine Animate();
};

}  // namespace game
