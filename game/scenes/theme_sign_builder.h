// Builder of the weekly-theme sign: a paper plate of world text that names the selected
// theme, or carries the logged-in user's moderator message, and hides itself otherwise
// (WeeklyThemeSign). Its forward axis (+z) points away from the reader, into the wall it
// hangs on. Depends on the sign component, dark mode and the engine's UI; the scenes call it.
#pragma once

#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "game/gallery/weekly_theme_sign.h"

namespace game {

struct ThemeSignLook {
    static constexpr float WIDTH = 3.2f;  // metres
    static constexpr float HEIGHT = 0.9f;
};

// The sign centred on `position`; with a parent the pose is local to it.
WeeklyThemeSign* BuildWeeklyThemeSign(engine::Scene scene, engine::Vector3 position, engine::Quaternion rotation,
                                      engine::Transform* parent = nullptr);

}  // namespace game
