// The game's two scenes and their names. Depends on nothing.
#pragma once

#include <string>

namespace game {

enum class Scenes { MAIN_SCENE = 0, TOP_RATED_SCENE = 1 };

class ScenesExtensions {
public:
    static constexpr const char* MAIN_SCENE_NAME = "MainScene";
    static constexpr const char* TOP_RATED_SCENE_NAME = "TopRatedScene";
    static constexpr const char* NOT_FOUND_NAME = "Scene Not Found";

    // "MainScene", "TopRatedScene", or "Scene Not Found" for any other value.
    static std::string Name(Scenes scene);
    static std::string Name(int sceneNumber) { return Name(static_cast<Scenes>(sceneNumber)); }
};

}  // namespace game
