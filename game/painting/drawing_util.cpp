// DrawingUtil: pointer-to-canvas mapping and canvas texture helpers.
#include "game/painting/drawing_util.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "game/player/input_util.h"

namespace game {

namespace {
// Colour bytes of a pixel with alpha masked off, compared as one 32-bit word.
uint32_t RGBBits(engine::Color32 c) {
    // Red lands in the lowest byte, so (1, 2, 3) packs to 0x030201. Each channel is widened before
    // its shift, which keeps the arithmetic unsigned.
    return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16;
}
}  // namespace

bool DrawingUtil::TryGetMouseToRayHit(const engine::Camera& camera, uint32_t layerMask, engine::RaycastHit& hit) {
    return TryGetScreenPointToRayHit(camera, layerMask, InputUtil::MousePosition(), hit);
}

bool DrawingUtil::TryGetScreenPointToRayHit(const engine::Camera& camera, uint32_t layerMask,
                                            engine::Vector2 screenPoint, engine::RaycastHit& hit) {
    // Clearing first means both early returns below leave the caller an empty hit rather than one
    // from an earlier call.
    hit.Clear();
    const engine::Vector3 screen{screenPoint.x, screenPoint.y, 0};
    // The panel test comes before the ray, so a surface lying under the panel cannot be hit. The
    // comparison includes the edge: 0.15 and 0.2 both stop here, 0.3 goes on.
    if (camera.ScreenToViewportPoint(screen).x <= PANEL_VIEWPORT_X) return false;
    engine::RaycastHit found;
    if (!engine::Physics::Raycast(camera.ScreenPointToRay(screen), found, MAX_RAY_DISTANCE, layerMask)) return false;
    hit = found;
    return true;
}

bool DrawingUtil::TryGetMouseToCanvasWorldspace(const engine::Camera& camera, uint32_t layerMask,
                                                engine::Vector3& spawnPoint, engine::Quaternion& spawnRotation) {
    engine::RaycastHit hit;
    engine::Transform* surface = nullptr;
    if (TryGetMouseToRayHit(camera, layerMask, hit)) surface = hit.transform();
    // A miss and a hit that carries no transform end the same way, with both outputs reset.
    if (!surface) {
        spawnPoint = {};
        spawnRotation = engine::Quaternion::Identity();
        return false;
    }
    // Forward points away from the viewer, hence the subtraction: with forward (0, 0, 1), a hit at
    // z = 3 gives a mark at z = 2.995.
    spawnPoint = hit.point - surface->forward() * SURFACE_OFFSET;
    spawnRotation = surface->rotation();
    return true;
}

bool DrawingUtil::TryGetMouseToCanvasSpace(const engine::Camera& camera, uint32_t layerMask,
                                           engine::Vector3& canvasLocation) {
    engine::RaycastHit hit;
    engine::Transform* surface = nullptr;
    if (TryGetMouseToRayHit(camera, layerMask, hit)) surface = hit.transform();
    if (surface) {
        // Local space removes the surface's position, rotation and scale, so one unit square fits
        // a canvas of whatever size, with (0, 0) at its centre.
        canvasLocation = surface->InverseTransformPoint(hit.point);
        if (InPaintableArea(canvasLocation)) return true;
    }
    // Also reached by a hit outside the square, so the out-of-range local point never gets to the
    // caller.
    canvasLocation = {};
    return false;
}

// Only x and y count; z is ignored. A NaN in either fails its comparisons and is therefore
// outside.
bool DrawingUtil::InPaintableArea(engine::Vector3 p) { return p.x > -0.5f && p.x < 0.5f && p.y > -0.5f && p.y < 0.5f; }

engine::Texture2DPtr DrawingUtil::NewTex(int width, int height) {
    auto tex = engine::Texture2D::Create(width, height);
    tex->filterMode = engine::FilterMode::Bilinear;
    tex->wrapMode = engine::TextureWrapMode::Clamp;
    return tex;
}

engine::Texture2DPtr DrawingUtil::NewBlankTex() {
    engine::Texture2DPtr tex = NewTex();
    tex->Fill({255, 255, 255, 255});
    tex->Apply();
    return tex;
}

engine::Texture2DPtr DrawingUtil::ReadRenderTexture(engine::RenderTexture& rTex) {
    engine::RenderTexture* previous = engine::RenderTexture::active();
    // ReadPixels is given no source and reads the active target, so rTex has to be active until
    // the read is done.
    engine::RenderTexture::SetActive(&rTex);
    engine::Texture2DPtr tex = NewTex(rTex.width(), rTex.height());
    tex->ReadPixels(engine::RectInt(0, 0, rTex.width(), rTex.height()), 0, 0);
    tex->Apply();
    engine::RenderTexture::SetActive(previous);
    return tex;
}

engine::Texture2DPtr DrawingUtil::FlipTexture(const engine::Texture2D* original) {
    if (!original || !original->isReadable()) return nullptr;
    const int w = original->width(), h = original->height();
    engine::Texture2DPtr flipped = NewTex(w, h);
    std::span<const engine::Color32> src = original->GetPixels32();
    std::span<engine::Color32> dst = flipped->MutablePixels32();
    // Rows keep their place and only their order from left to right turns: with w = 512, column 0
    // goes to 511 and column 10 to 501.
    for (int y = 0; y < h; ++y) {
        const engine::Color32* row = src.data() + static_cast<size_t>(y) * w;
        engine::Color32* out = dst.data() + static_cast<size_t>(y) * w;
        std::reverse_copy(row, row + w, out);
    }
    // NewTex has set bilinear filtering, so the source's filter is carried over here. The wrap
    // mode stays clamped whatever the source uses.
    flipped->filterMode = original->filterMode;
    flipped->Apply();
    return flipped;
}

bool DrawingUtil::PixelsAreDifferent(std::span<const engine::Color32> a, std::span<const engine::Color32> b) {
    // The loop indexes b by a's length, so unequal lengths must leave first. Two empty spans count
    // as equal.
    if (a.size() != b.size()) return true;
    for (size_t i = 0; i < a.size(); ++i)
        if (RGBBits(a[i]) != RGBBits(b[i])) return true;
    return false;
}

bool DrawingUtil::TexturesAreDifferent(const engine::Texture2D& tex1, const engine::Texture2D& tex2) {
    return PixelsAreDifferent(tex1.GetPixels32(), tex2.GetPixels32());
}

engine::Color32 DrawingUtil::GetColorAtCanvasLocation(engine::Vector3 canvasLocation,
                                                      std::span<const engine::Color32> pixels, XY& coordinate) {
    // Shifting by 0.5 turns -0.5..0.5 into 0..1 before scaling: x = 0.25 gives 0.75 * 512 = column
    // 384, and x = -0.5 gives column 0.
    const int x = static_cast<int>(std::floor((canvasLocation.x + 0.5f) * CANVAS_SIZE));
    const int y = static_cast<int>(std::floor((canvasLocation.y + 0.5f) * CANVAS_SIZE));
    // The clamp matters even for points inside the paintable square: the largest float below 0.5
    // rounds to 1.0 once 0.5 is added, giving 512, which becomes 511.
    coordinate = {std::clamp(x, 0, CANVAS_SIZE - 1), std::clamp(y, 0, CANVAS_SIZE - 1)};
    const size_t index = static_cast<size_t>(coordinate.x) + static_cast<size_t>(CANVAS_SIZE) * coordinate.y;
    // A span too short for the index, an empty one included, yields transparent black, while the
    // coordinate is still set.
    if (index >= pixels.size()) return engine::Color32(0, 0, 0, 0);
    return pixels[index];
}

}  // namespace game
