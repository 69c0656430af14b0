/*
 * Builds the quads for a sprite or a plain coloured rectangle, and records in the draw key the
 * image's own fields that the mesh depends on. PopulateMesh picks texture coordinates first, then
 * emits either up to nine quads for a sliced sprite or a single one. A field newly read there must
 * also go into AppendDrawKey, or a world canvas may keep an outdated mesh.
 */
#include "engine/ui/image.h"

#include <algorithm>

namespace engine {

Vector2 Image::NativeSize() const {
    if (!sprite) return {0, 0};
    return sprite->rect().size();
}

void Image::SetNativeSize() {
    if (RectTransform* rt = rectTransform(); rt && sprite) rt->SetSizeDelta(NativeSize());
}

bool Image::AppendDrawKey(UIDrawKey& key) const {
    // Sprites do not change once made: which one is drawn says all about it.
    key.Put(static_cast<const void*>(sprite.get()));
    key.Put(static_cast<const void*>(overrideSprite.get()));
    key.Put(static_cast<int>(type));
    key.Put(border);
    key.Put(pixelsPerUnitMultiplier);
    key.Put(preserveAspect);
    key.Put(useUvRect);
    key.Put(uvRect);
    return true;
}

void Image::PopulateMesh(UIMeshBuilder& builder) {
    // This local hides the member of the same name, so everything below draws the override when
    // one is set.
    const std::shared_ptr<Sprite>& sprite = activeSprite();
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return;
    Color32 c = Color32::FromColor(color);
    std::shared_ptr<Texture> tex = sprite ? std::static_pointer_cast<Texture>(sprite->texture()) : nullptr;
    builder.SetTexture(tex);
    Vector2 uv0 = sprite ? sprite->uvMin() : Vector2{0, 0};
    Vector2 uv1 = sprite ? sprite->uvMax() : Vector2{1, 1};
    // uvRect is relative to the sprite's own area: for a sprite spanning u 0.5 to 0.75, a uvRect
    // covering x 0 to 0.5 selects 0.5 to 0.625.
    if (useUvRect) {
        Vector2 span = uv1 - uv0;
        Vector2 a = uv0 + Vector2::Scale(span, uvRect.min());
        Vector2 b = uv0 + Vector2::Scale(span, uvRect.max());
        uv0 = a;
        uv1 = b;
    }
    if (type == ImageType::Sliced && sprite && (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0)) {
        Rect px = sprite->rect();
        float ppu = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1;
        // Margins in canvas units, shrunk together when the rectangle is too small for them.
        float l = border.x / ppu, b = border.y / ppu, rr = border.z / ppu, t = border.w / ppu;
        // Margins of 20 and 20 in a rectangle 30 wide scale by 0.75 to 15 each; the middle column
        // is then empty and skipped below.
        float sx = (l + rr) > r.width ? r.width / (l + rr) : 1;
        float sy = (b + t) > r.height ? r.height / (b + t) : 1;
        l *= sx; rr *= sx; b *= sy; t *= sy;
        float xs[4] = {r.x, r.x + l, r.xMax() - rr, r.xMax()};
        float ys[4] = {r.y, r.y + b, r.yMax() - t, r.yMax()};
        Vector2 span = uv1 - uv0;
        // Texture margins use the unshrunk border, so a squeezed corner still shows its whole
        // picture.
        float us[4] = {uv0.x, uv0.x + span.x * border.x / px.width, uv1.x - span.x * border.z / px.width, uv1.x};
        float vs[4] = {uv0.y, uv0.y + span.y * border.y / px.height, uv1.y - span.y * border.w / px.height, uv1.y};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                builder.AddQuad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, c);
            }
        return;
    }
    if (preserveAspect && sprite && sprite->rect().height > 0 && r.height > 0) {
        float aspect = sprite->rect().width / sprite->rect().height;
        float w = r.width, h = r.height;
        // A 2:1 sprite in a 100 by 100 rectangle becomes 100 by 50; a pivot of 0.5 leaves 25 on
        // either side.
        if (w / h > aspect) w = h * aspect;
        else h = w / aspect;
        Vector2 pivot = rt->pivot;
        float x = r.x + (r.width - w) * pivot.x, y = r.y + (r.height - h) * pivot.y;
        r = Rect(x, y, w, h);
    }
    builder.AddQuad(r.min(), r.max(), uv0, uv1, c);
}

}  // namespace engine
