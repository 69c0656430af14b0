// Pixel transfers of the GPU device that are not draws: block uploads into render
// textures, copies between textures on the GPU and read-back through pixel buffers with a
// fence, so a read can be started in one frame and collected in a later one without
// stalling. Part of GpuDevice (see gpu_device.h); GL stays here.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/gpu_device.h"

namespace engine {

void GpuDevice::UploadRect(RenderTexture& target, RectInt block, const Color32* pixels, int stride) {
    PrepareRenderTexture(target);
    target.keptPixels.clear();
    Texture& base = target;
    glBindTexture(GL_TEXTURE_2D, base.glName);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, stride);
    glTexSubImage2D(GL_TEXTURE_2D, 0, block.x, block.y, block.width, block.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    ++stats.textureUploads;
    stats.textureBytes += 4LL * block.width * block.height;
}

void GpuDevice::CopyToTexture(RenderTexture& source, Texture2D& dest) {
    PrepareRenderTexture(source);
    Texture& out = dest;
    if (out.glName) ReleaseLater(GpuResource::Texture, out.glName, out.glGeneration);
    out.glName = 0;
    out.widthPx = source.width();
    out.heightPx = source.height();
    // No CPU copy: the pixels exist only on the GPU, and the texture says so.
    dest.pixels.clear();
    dest.pixels.shrink_to_fit();
    dest.readable = false;
    dest.dropAfterUpload = false;
    dest.dirtyWhole = false;
    dest.dirtyRect = {};
    glGenTextures(1, &out.glName);
    out.glGeneration = gen;
    glBindTexture(GL_TEXTURE_2D, out.glName);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, out.widthPx, out.heightPx, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    out.glWidth = out.widthPx;
    out.glHeight = out.heightPx;
    out.glSamplingSet = false;
    // A blit through a scratch framebuffer stays on the GPU's drawing path, which drivers
    // keep faster than texture copies from the read buffer.
    if (!copyFbo) glGenFramebuffers(1, &copyFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, out.glName, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source.glFramebuffer);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, out.widthPx, out.heightPx, 0, 0, out.widthPx, out.heightPx, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    dest.uploadedVersion = dest.appliedVersion.load();
    RestoreTarget();
}

void GpuDevice::CopyRenderTexture(RenderTexture& source, RenderTexture& dest) {
    PrepareRenderTexture(source);
    PrepareRenderTexture(dest);
    dest.keptPixels.clear();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source.glFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dest.glFramebuffer);
    glDisable(GL_SCISSOR_TEST);
    const bool same = source.width() == dest.width() && source.height() == dest.height();
    glBlitFramebuffer(0, 0, source.width(), source.height(), 0, 0, dest.width(), dest.height(), GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    RestoreTarget();
}

uint64_t GpuDevice::StartReadback(RenderTexture& source, RectInt block) {
    PrepareRenderTexture(source);
    Readback r;
    r.width = block.width;
    r.height = block.height;
    glGenBuffers(1, &r.buffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, r.buffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(r.width) * r.height * 4, nullptr, GL_STREAM_READ);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source.glFramebuffer);
    // With a pack buffer bound the read only queues the copy; the pointer is an offset.
    glReadPixels(block.x, block.y, block.width, block.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    r.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Without a flush the fence might never reach the GPU, and a poll would wait forever.
    glFlush();
    RestoreTarget();
    const uint64_t ticket = nextReadback++;
    readbacks.emplace(ticket, r);
    return ticket;
}

bool GpuDevice::ReadbackReady(uint64_t ticket) {
    auto it = readbacks.find(ticket);
    if (it == readbacks.end() || !it->second.fence) return true;
    GLenum state = glClientWaitSync(static_cast<GLsync>(it->second.fence), 0, 0);
    return state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED;
}

bool GpuDevice::FinishReadback(uint64_t ticket, Color32* dst) {
    auto it = readbacks.find(ticket);
    if (it == readbacks.end()) return false;
    Readback r = it->second;
    readbacks.erase(it);
    const size_t bytes = static_cast<size_t>(r.width) * r.height * 4;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, r.buffer);
    // Mapping waits for the copy when it has not finished (the blocking fallback).
    const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
    bool ok = mapped != nullptr;
    if (ok) {
        std::memcpy(dst, mapped, bytes);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    } else {
        Log::Error("Read-back buffer could not be mapped");
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (r.fence) glDeleteSync(static_cast<GLsync>(r.fence));
    glDeleteBuffers(1, &r.buffer);
    return ok;
}

void GpuDevice::CancelReadback(uint64_t ticket) {
    auto it = readbacks.find(ticket);
    if (it == readbacks.end()) return;
    if (it->second.fence) glDeleteSync(static_cast<GLsync>(it->second.fence));
    glDeleteBuffers(1, &it->second.buffer);
    readbacks.erase(it);
}

void GpuDevice::DestroyReadbacks() {
    for (auto& [ticket, r] : readbacks) {
        if (r.fence) glDeleteSync(static_cast<GLsync>(r.fence));
        glDeleteBuffers(1, &r.buffer);
    }
    readbacks.clear();
}

void GpuDevice::KeepContentsOnCpu() {
    if (abandoned) return;
    Texture::ForEachLive([this](Texture& texture) {
        if (!texture.glName || texture.glGeneration != gen) return;
        const size_t count = static_cast<size_t>(texture.width()) * texture.height();
        if (auto* rt = dynamic_cast<RenderTexture*>(&texture)) {
            if (!rt->glFramebuffer) return;
            rt->keptPixels.resize(count);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, rt->glFramebuffer);
            glReadPixels(0, 0, rt->width(), rt->height(), GL_RGBA, GL_UNSIGNED_BYTE, rt->keptPixels.data());
        } else if (auto* t2d = dynamic_cast<Texture2D*>(&texture)) {
            if (t2d->pixels.size() == count || texture.glWidth != t2d->width() || texture.glHeight != t2d->height()) return;
            // Read through the scratch framebuffer; the pixels are then the CPU copy, in
            // step with what the GPU holds (nothing to upload).
            if (!copyFbo) glGenFramebuffers(1, &copyFbo);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, copyFbo);
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.glName, 0);
            t2d->pixels.resize(count);
            glReadPixels(0, 0, t2d->width(), t2d->height(), GL_RGBA, GL_UNSIGNED_BYTE, t2d->pixels.data());
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            t2d->readable = true;
            t2d->dropAfterUpload = false;
        }
    });
    RestoreTarget();
}

}  // namespace engine
