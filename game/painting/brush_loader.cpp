// The user brush and pattern hooks: nothing to load in this build.
#include "game/painting/brush_loader.h"

namespace game {

std::vector<engine::Texture2DPtr> BrushLoader::GetUserBrushTextures() { return {}; }

std::vector<engine::Texture2DPtr> PatternLoader::GetUserPatternTextures() { return {}; }

}  // namespace game
