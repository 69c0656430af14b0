// Texture transfers without a camera: block uploads from CPU pixels and copies made on the
// GPU. A stroke bake copies its 512 × 512 render texture into a new texture this way
// instead of reading it back; undo snapshots restore with CopyRenderTexture. (For a
// Texture2D, Texture2D::ApplyRect uploads just the block that changed.)
// Engine types only, no GL. Main thread only. Without a graphics context uploads and GPU
// copies do nothing, and new copies are transparent black, as render textures read there.
#pragma once

#include <memory>
#include <span>

#include "engine/math/color.h"
#include "engine/render/rect.h"

namespace engine {

class RenderTexture;
class Texture2D;

// Writes `pixels` (bottom row first, block.width a row) into `block` of the render
// texture's GPU copy. False, logged, when the block is outside it or too few pixels are given.
bool UploadRect(RenderTexture& target, RectInt block, std::span<const Color32> pixels);

// A new texture the size of `source` holding what it shows now, copied on the GPU. It has
// no CPU copy (not readable); read it back through a render texture when pixels are needed.
std::shared_ptr<Texture2D> CopyToNewTexture(RenderTexture& source);

// Copies all of `source` onto all of `dest` on the GPU (scaled when the sizes differ).
void CopyRenderTexture(RenderTexture& source, RenderTexture& dest);

}  // namespace engine
