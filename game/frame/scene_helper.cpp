// SceneHelper over the engine's scene manager.
#include "game/frame/scene_helper.h"

#include "engine/core/scene_manager.h"
#include "game/frame/scenes.h"

namespace game {

std::string SceneHelper::CurrentSceneName() { return engine::SceneManager::GetActiveScene().name(); }

bool SceneHelper::InMainScene() { return CurrentSceneName() == ScenesExtensions::MAIN_SCENE_NAME; }

}  // namespace game
