// Sprite quads for the batch. See sprite_renderer.h.
#include "engine/render/sprite_renderer.h"

#include "engine/core/game_object.h"
#include "engine/render/render_queue.h"

namespace engine {

const std::shared_ptr<Material>& SpriteRenderer::DefaultMaterial() {
    static const std::shared_ptr<Material> m = [] {
        auto mat = std::make_shared<Material>("Sprites/Default");
        mat->name = "Sprites-Default";
        return mat;
    }();
    return m;
}

SpriteRenderer::SpriteRenderer() { shared = DefaultMaterial(); }

Bounds SpriteRenderer::bounds() const {
    if (!sprite) return Bounds(transform()->position(), {});
    return sprite->bounds().Transformed(transform()->localToWorldMatrix());
}

void SpriteRenderer::Submit(RenderQueueBuilder& builder, const Camera&) {
    if (!sprite || !shared) return;
    const Matrix4x4& m = transform()->localToWorldMatrix();
    Vector2 lo = sprite->localMin(), hi = sprite->localMax();
    if (flipX) {
        lo.x = -lo.x;
        hi.x = -hi.x;
    }
    if (flipY) {
        lo.y = -lo.y;
        hi.y = -hi.y;
    }
    // p = origin + X * x + Y * y, from the matrix columns.
    Vector3 o = m.GetPosition();
    Vector3 ax{m.At(0, 0), m.At(1, 0), m.At(2, 0)};
    Vector3 ay{m.At(0, 1), m.At(1, 1), m.At(2, 1)};
    Vector3 corners[4] = {o + ax * lo.x + ay * lo.y, o + ax * lo.x + ay * hi.y, o + ax * hi.x + ay * hi.y,
                          o + ax * hi.x + ay * lo.y};
    if (!builder.IsVisible(corners, 4)) return;
    Vector2 uv0 = sprite->uvMin(), uv1 = sprite->uvMax();
    Color32 c = Color32::FromColor(color);
    QuadVertex q[4] = {{corners[0], {uv0.x, uv0.y}, c},
                       {corners[1], {uv0.x, uv1.y}, c},
                       {corners[2], {uv1.x, uv1.y}, c},
                       {corners[3], {uv1.x, uv0.y}, c}};
    Vector3 centre = (corners[0] + corners[2]) * 0.5f;
    builder.AddQuad(*this, *shared, sprite->texture().get(), q, centre);
}

}  // namespace engine
