// Block uploads and GPU copies. See texture_transfer.h; the GL work is the device's
// (gpu_device_transfer.cpp).
#include "engine/render/texture_transfer.h"

#include "engine/core/log.h"
#include "engine/render/gpu_device.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"

namespace engine {

// False means bad arguments only. A valid block returns true even when there is no device and so
// nothing was written.
bool UploadRect(RenderTexture& target, RectInt block, std::span<const Color32> pixels) {
    if (block.width <= 0 || block.height <= 0 || block.x < 0 || block.y < 0 || block.xMax() > target.width() ||
        block.yMax() > target.height() || pixels.size() < static_cast<size_t>(block.width) * block.height) {
        Log::Error("UploadRect: block out of range for render texture '" + target.name + "'");
        return false;
    }
    if (GpuDevice* d = GpuDevice::Current()) d->UploadRect(target, block, pixels.data(), block.width);
    return true;
}

std::shared_ptr<Texture2D> CopyToNewTexture(RenderTexture& source) {
    GpuDevice* d = GpuDevice::Current();
    if (!d) {
        // This texture keeps its CPU pixels, so unlike a GPU copy it stays readable.
        auto blank = Texture2D::Create(source.width(), source.height());
        blank->Apply();
        return blank;
    }
    // The 1 × 1 size is a placeholder, since the device call fills in the copy. Sampling settings
    // are carried over by hand so the copy is filtered and wrapped like its source.
    auto tex = Texture2D::Create(1, 1);
    tex->filterMode = source.filterMode;
    tex->wrapMode = source.wrapMode;
    d->CopyToTexture(source, *tex);
    return tex;
}

// Returns nothing, so a caller cannot tell from it whether a copy took place.
void CopyRenderTexture(RenderTexture& source, RenderTexture& dest) {
    if (GpuDevice* d = GpuDevice::Current()) d->CopyRenderTexture(source, dest);
}

}  // namespace engine
