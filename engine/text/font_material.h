// How a label's glyphs are drawn beyond their colour: an optional outline around every
// glyph (drawn beneath it, in device pixels so it reads the same at every size).
// Shared between labels like a material. Depends only on the math types.
#pragma once

#include <memory>
#include <string>

#include "engine/math/color.h"

namespace engine {

struct FontMaterial {
    std::string name = "Regular";
    Color outlineColor{0, 0, 0, 1};
    float outlineWidth = 0;  // layout units; 0 draws no outline

    static std::shared_ptr<FontMaterial> Create(std::string name, Color outline, float width) {
        auto m = std::make_shared<FontMaterial>();
        m->name = std::move(name);
        m->outlineColor = outline;
        m->outlineWidth = width;
        return m;
    }
};

using FontMaterialPtr = std::shared_ptr<FontMaterial>;

}  // namespace engine
