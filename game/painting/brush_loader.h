// BrushLoader and PatternLoader: the hooks through which user-made brush tips and fill
// patterns would join the built-in ones when the stroke engine is created. This build
// loads none, so both return an empty list. Depends on engine textures only.
#pragma once

#include <vector>

#include "engine/render/texture.h"

namespace game {

class BrushLoader {
public:
    static std::vector<engine::Texture2DPtr> GetUserBrushTextures();
};

class PatternLoader {
public:
    static std::vector<engine::Texture2DPtr> GetUserPatternTextures();
};

}  // namespace game
