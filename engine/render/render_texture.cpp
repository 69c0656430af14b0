// Render textures and read-back. See render_texture.h.
#include "engine/render/render_texture.h"

#include "engine/render/gpu_device.h"

namespace engine {

namespace {
// A plain pointer that owns nothing. The destructor clears it when the active target dies, so
// reads never go through a deleted texture.
RenderTexture* g_active = nullptr;
}

// Any positive depth is stored as 24, so a request for 16 gives 24; zero or a negative value gives
// no depth buffer.
RenderTexture::RenderTexture(int width, int height, int depth) : Texture(width, height), depthBits(depth > 0 ? 24 : 0) {}

RenderTexture::~RenderTexture() {
    if (g_active == this) g_active = nullptr;
    if (GpuDevice* d = GpuDevice::Current()) d->ForgetTarget(this);
    uint64_t generation = gpuGeneration();
    GpuDevice::ReleaseLater(GpuResource::Framebuffer, glFramebuffer, generation);
    GpuDevice::ReleaseLater(GpuResource::Renderbuffer, glDepth, generation);
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depth) {
    return std::make_shared<RenderTexture>(width, height, depth);
}

RenderTexture* RenderTexture::active() { return g_active; }
void RenderTexture::SetActive(RenderTexture* target) { g_active = target; }

std::shared_ptr<Texture2D> RenderTexture::ReadToTexture2D() {
    auto tex = std::make_shared<Texture2D>(width(), height());
    RenderTexture* previous = active();
    // ReadPixels copies from the active target, so this texture is active just for the copy; the
    // caller's target is put back afterwards.
    SetActive(this);
    tex->ReadPixels({0, 0, width(), height()}, 0, 0);
    tex->Apply();
    SetActive(previous);
    return tex;
}

}  // namespace engine
