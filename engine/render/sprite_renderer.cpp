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

namespace {
// Color32::FromColor's rounding (halves away from zero, clamped to 0..255) without a
// library call per channel: thousands of sprites a pass convert their tint.
uint8_t Channel(float v) {
    const float x = v * 255.0f;
    if (!(x > 0.0f)) return 0;  // negative, zero or not a number
    if (x >= 255.0f) return 255;
    const int whole = static_cast<int>(x);
    return static_cast<uint8_t>(whole + (x - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}
}  // namespace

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
    const Color32 c(Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a));
    QuadVertex q[4] = {{corners[0], {uv0.x, uv0.y}, c},
                       {corners[1], {uv0.x, uv1.y}, c},
                       {corners[2], {uv1.x, uv1.y}, c},
                       {corners[3], {uv1.x, uv0.y}, c}};
    Vector3 centre = (corners[0] + corners[2]) * 0.5f;
    builder.AddQuad(*this, *shared, sprite->texture().get(), q, centre);
}

}  // namespace engine
