// The "testroom" scene: a room of outlined blocks in which the walking player can be
// tried out: a tall wall and a narrow shaft to wall-jump in, a ledge, a slope, steps and
// a usable test object whose verb the HUD prompt names. Built from engine and player
// types only; needs no asset files.
#pragma once

#include "engine/math/vector.h"

namespace game {

inline constexpr const char* TEST_ROOM_SCENE = "testroom";
// Where the player starts, and where the test object stands.
inline constexpr engine::Vector3 TEST_ROOM_START{0, 0.05f, -6};
inline constexpr engine::Vector3 TEST_ROOM_OBJECT{4, 0, 2};

// Registers the scene's builder with the SceneManager (idempotent).
void RegisterTestRoomScene();

}  // namespace game
