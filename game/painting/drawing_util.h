// DrawingUtil: the stateless helpers the painting code shares. Mapping the pointer onto a
// canvas surface through a physics ray, and creating, reading back, flipping and comparing
// canvas textures (512 x 512, 8-bit RGBA, no mipmaps, clamped edges, rows from the bottom:
// pixel (x, y) at index x + 512 y), and the bucket's pixel fills over such pixels (in
// drawing_util_fill.cpp: pure CPU work on pixel spans). The leftmost fifth of the screen belongs to the drawing
// panel and never paints, whatever lies under it.
// Main thread only for the pointer and render-texture routines. Depends on the engine's
// camera, physics and textures and on InputUtil's pointer; nothing of the painting session.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/raycast_hit.h"
#include "engine/render/rect.h"
#include "engine/render/texture.h"

namespace engine {
class Camera;
class RenderTexture;
}  // namespace engine

namespace game {

class DrawingUtil {
public:
    // Side of every canvas texture; a fixed constant of the painting code, not a setting.
    static constexpr int CANVAS_SIZE = 512;
    // Pointer rays reach this far from the camera (the painting camera stands 2 units off).
    static constexpr float MAX_RAY_DISTANCE = 2.5f;
    // Pointers at or left of this viewport x are over the drawing panel.
    static constexpr float PANEL_VIEWPORT_X = 0.2f;
    // World marks sit this far in front of the surface so they draw over it.
    static constexpr float SURFACE_OFFSET = 0.005f;

    // A pixel coordinate on the fill stack.
    struct XY {
        int32_t x = 0;
        int32_t y = 0;
        constexpr bool operator==(const XY&) const = default;
    };

    // The pointer (InputUtil::MousePosition) as a ray hit on `layerMask` within
    // MAX_RAY_DISTANCE of `camera`; false (and an empty hit) over the panel or on a miss.
    static bool TryGetMouseToRayHit(const engine::Camera& camera, uint32_t layerMask, engine::RaycastHit& hit);
    // The same for an explicit screen point (pixels, origin bottom left).
    static bool TryGetScreenPointToRayHit(const engine::Camera& camera, uint32_t layerMask, engine::Vector2 screenPoint,
                                          engine::RaycastHit& hit);
    // On a hit: the hit point moved SURFACE_OFFSET back along the hit surface's forward
    // axis (towards the viewer) and the surface's rotation. Else zero, identity, false.
    static bool TryGetMouseToCanvasWorldspace(const engine::Camera& camera, uint32_t layerMask,
                                              engine::Vector3& spawnPoint, engine::Quaternion& spawnRotation);
    // On a hit: the hit point in the hit surface's local space; true only strictly inside
    // the paintable square (-0.5, 0.5) on both axes. Else the zero vector and false.
    static bool TryGetMouseToCanvasSpace(const engine::Camera& camera, uint32_t layerMask,
                                         engine::Vector3& canvasLocation);
    // Whether a canvas-local point lies strictly inside the paintable square.
    static bool InPaintableArea(engine::Vector3 canvasLocation);

    // A new texture in the canvas format, transparent black.
    static engine::Texture2DPtr NewTex(int width, int height);
    static engine::Texture2DPtr NewTex() { return NewTex(CANVAS_SIZE, CANVAS_SIZE); }
    // A new canvas-sized texture of white paper, the picture a blank canvas starts from.
    static engine::Texture2DPtr NewBlankTex();
    // A new readable texture holding all of `rTex` (the active target is restored after).
    static engine::Texture2DPtr ReadRenderTexture(engine::RenderTexture& rTex);
    // A new texture mirrored left to right; the input is not changed. Null when the
    // input is null or not readable.
    static engine::Texture2DPtr FlipTexture(const engine::Texture2D* originalTexture);
    // True when the sizes differ or any pixel differs in red, green or blue (alpha ignored).
    static bool TexturesAreDifferent(const engine::Texture2D& tex1, const engine::Texture2D& tex2);
    static bool PixelsAreDifferent(std::span<const engine::Color32> pixels1, std::span<const engine::Color32> pixels2);

    // The pixel under a canvas-local point of a CANVAS_SIZE-square pixel array, with its
    // coordinate: x = floor((location.x + 0.5) * 512), likewise y; clamped to the array.
    static engine::Color32 GetColorAtCanvasLocation(engine::Vector3 canvasLocation,
                                                    std::span<const engine::Color32> pixels, XY& coordinate);

    // ---- the bucket's pixel fills ----
    // Two pixels are the same colour when their red, green and blue bytes match; alpha
    // never takes part. A pattern (CANVAS_SIZE square, empty for none) lets a fill through
    // where its pixel is ink (alpha not 0), or where it is a gap when inverted.

    // `color` as 8-bit channels: each clamped to 0..1, times 255, rounded to the nearest
    // whole number with halves to even, alpha included.
    static engine::Color32 ToColor32(engine::Color color);
    // The pixel at (x, y) has the red, green and blue bytes of `targetColor`.
    static bool ColorsEqual(int x, int y, std::span<const engine::Color32> pixels, engine::Color32 targetColor);
    // `color1`, converted to 8-bit channels, has the red, green and blue bytes of `targetColor`.
    static bool ColorsEqual(engine::Color color1, engine::Color32 targetColor);
    // Always writes `endColor` into `tempPixels`; into `pixels` only where the pattern
    // lets it through.
    static void SetPixel(int x, int y, std::span<engine::Color32> pixels, std::span<engine::Color32> tempPixels,
                         engine::Color32 endColor, std::span<const engine::Color32> patternTexPixels,
                         bool invertPattern);
    // Recolours every pixel of `targetColor` (through the pattern). Returns the smallest
    // rectangle holding every pixel that matched, empty when none did or when target and
    // replacement share their colour bytes, so a caller can upload only that block.
    static engine::RectInt GlobalFill(std::span<engine::Color32> pixels, engine::Color32 targetColor,
                                      engine::Color32 replacementColor,
                                      std::span<const engine::Color32> patternTexPixels, bool invertPattern);
    // Recolours the 4-connected region of `targetColor` that holds `startCoord` (through
    // the pattern), with an explicit stack and column scans. Returns the rectangle around
    // the region, empty when nothing was filled.
    static engine::RectInt FloodFill(XY startCoord, std::span<engine::Color32> pixels, engine::Color32 targetColor,
                                     engine::Color32 replacementColor,
                                     std::span<const engine::Color32> patternTexPixels, bool invertPattern);
};

}  // namespace game
