// The GPU side of the glyph atlas: one Texture2D per atlas page, refreshed from the page's
// pixels whenever glyphs were added since the last look. Main thread only.
// Depends on the atlas and the render module's textures.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

class AtlasTextures {
public:
    // The texture of an atlas page, up to date; null for a page that does not exist.
    static std::shared_ptr<Texture2D> Page(int page);
};

}  // namespace engine
