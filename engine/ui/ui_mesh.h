// The geometry an interface element draws: textured, coloured quads in the element's local
// space, grouped by texture. Graphics fill one of these each frame; the canvas collects them.
// Depends on the math types and the render module's textures.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/rect.h"
#include "engine/render/texture.h"

namespace engine {

struct UIVertex {
    Vector3 position;
    Vector2 uv;
    Color32 color;
};

struct UISubmesh {
    std::shared_ptr<Texture> texture;  // null: plain colour
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
};

class UIMeshBuilder {
public:
    std::vector<UISubmesh> submeshes;

    void Clear() { submeshes.clear(); }
    // Later quads sample this texture (null: plain colour).
    void SetTexture(std::shared_ptr<Texture> texture);
    // An axis-aligned quad from bottom-left to top-right with its texture rectangle.
    void AddQuad(Vector2 bl, Vector2 tr, Vector2 uv0, Vector2 uv1, Color32 color);
    // Any quad: corners bottom-left, top-left, top-right, bottom-right.
    void AddQuad(const Vector3 corners[4], const Vector2 uvs[4], const Color32 colors[4]);
    size_t QuadCount() const;

private:
    UISubmesh& Current();
};

}  // namespace engine
