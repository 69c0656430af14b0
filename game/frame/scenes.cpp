// Scene names.
#include "game/frame/scenes.h"

namespace game {

std::string ScenesExtensions::Name(Scenes scene) {
    switch (scene) {
        case Scenes::MAIN_SCENE: return MAIN_SCENE_NAME;
        case Scenes::TOP_RATED_SCENE: return TOP_RATED_SCENE_NAME;
    }
    // Reached when a number other than 0 or 1 was cast, as in Name(7).
    return NOT_FOUND_NAME;
}

}  // namespace game
