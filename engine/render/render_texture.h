// RenderTexture: an off-screen colour target (8-bit RGBA) with an optional depth buffer,
// drawn into by a camera (Camera::targetTexture) and read back into a Texture2D.
// RenderTexture::active is the target that Texture2D::ReadPixels copies from.
// GL stays in the .cpp files; without a graphics context a render texture reads as
// transparent black.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

class RenderTexture : public Texture {
public:
    // depthBits: 0 for none, otherwise 24.
    RenderTexture(int width, int height, int depthBits = 24);
    ~RenderTexture() override;
    static std::shared_ptr<RenderTexture> Create(int width, int height, int depthBits = 24);

    int depth() const { return depthBits; }

    // The render target that reads copy from; null is the screen.
    static RenderTexture* active();
    static void SetActive(RenderTexture* target);

    // A new texture of the same size holding what was last drawn here.
    std::shared_ptr<Texture2D> ReadToTexture2D();

private:
    friend class GpuDevice;
    int depthBits;
    uint32_t glFramebuffer = 0;
    uint32_t glDepth = 0;
    // What the GPU copy showed when the device last kept it on the CPU (before the context
    // might go away); dropped as soon as anything draws here again.
    std::vector<Color32> keptPixels;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace engine
