// The museum's building blocks: outlined white boxes (paper with ink edges, swapped with
// the rest of the game in dark mode) that walls, floors, plinths and door frames are made
// of. Every room, corridor and the entrance build from these, so the whole museum shares
// one look and one dark-mode switch.
// Depends on the engine's meshes, materials and colliders and on the dark-mode settings.
#pragma once

#include <memory>

#include "engine/core/game_object.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"

namespace game {

struct ArchStyle {
    static constexpr float OUTLINE_WIDTH = 0.045f;
};

// A paper material with ink outlines for a box of `scale`, registered for dark mode.
std::shared_ptr<engine::Material> ArchMaterial(engine::Vector3 scale, float outlineWidth = ArchStyle::OUTLINE_WIDTH);

// A unit cube scaled to `size` at `center`, outlined and solid to the player. With a
// parent the position is local to it.
engine::GameObject* ArchBlock(engine::Scene scene, const char* name, engine::Vector3 center, engine::Vector3 size);
engine::GameObject* ArchBlock(engine::Transform& parent, const char* name, engine::Vector3 localCenter,
                              engine::Vector3 size);

}  // namespace game
