// SceneHelper: what the rest of the game asks about the active scene.
// Depends on the engine's scene manager.
#pragma once

#include <string>

namespace game {

class SceneHelper {
public:
    // The name of the engine's active scene.
    static std::string CurrentSceneName();
    // True when the active scene is "MainScene".
    static bool InMainScene();
};

}  // namespace game
