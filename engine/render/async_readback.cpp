// Asynchronous read-back of render textures. See async_readback.h; the buffers and fences
// belong to the GPU device (gpu_device_transfer.cpp), named here by a ticket, so a read
// outliving its context is simply gone with it.
#include "engine/render/async_readback.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/render/gpu_device.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// The device the read was started on, if it is still the current one.
GpuDevice* DeviceOf(uint64_t generation) {
    GpuDevice* d = GpuDevice::Current();
    return d && d->generation() == generation ? d : nullptr;
}

}  // namespace

AsyncReadback::~AsyncReadback() { Release(); }

// The source is left with no ticket and not started, so its destructor cancels nothing and the
// read has one owner.
AsyncReadback::AsyncReadback(AsyncReadback&& o) noexcept
    : ticket(std::exchange(o.ticket, 0)),
      generation(o.generation),
      rect(o.rect),
      data(std::move(o.data)),
      isStarted(std::exchange(o.isStarted, false)),
      isDone(std::exchange(o.isDone, false)) {}

AsyncReadback& AsyncReadback::operator=(AsyncReadback&& o) noexcept {
    if (this != &o) {
        // Cancels this object's own unfinished read before its ticket is overwritten; otherwise
        // nothing could name that read again.
        Release();
        ticket = std::exchange(o.ticket, 0);
        generation = o.generation;
        rect = o.rect;
        data = std::move(o.data);
        isStarted = std::exchange(o.isStarted, false);
        isDone = std::exchange(o.isDone, false);
    }
    return *this;
}

void AsyncReadback::Release() {
    if (!ticket) return;
    if (GpuDevice* d = DeviceOf(generation)) d->CancelReadback(ticket);
    ticket = 0;
}

AsyncReadback AsyncReadback::Start(RenderTexture& source, std::optional<RectInt> block) {
    AsyncReadback r;
    RectInt want = block.value_or(RectInt{0, 0, source.width(), source.height()});
    // Cuts the block to the texture. In a 100 by 100 source, a block at (-10, 90) sized 30 by 30
    // becomes (0, 90) sized 20 by 10. Clamping the far edges from x0 and y0 keeps the size from
    // going negative.
    int x0 = std::clamp(want.x, 0, source.width()), y0 = std::clamp(want.y, 0, source.height());
    int x1 = std::clamp(want.xMax(), x0, source.width()), y1 = std::clamp(want.yMax(), y0, source.height());
    r.rect = {x0, y0, x1 - x0, y1 - y0};
    r.isStarted = true;
    GpuDevice* d = GpuDevice::Current();
    // With no device or nothing to read, the result is complete at once, transparent, and holds no
    // ticket.
    if (!d || r.rect.width == 0 || r.rect.height == 0) {
        r.data.assign(static_cast<size_t>(r.rect.width) * r.rect.height, Color32(0, 0, 0, 0));
        r.isDone = true;
        return r;
    }
    r.generation = d->generation();
    r.ticket = d->StartReadback(source, r.rect);
    return r;
}

void AsyncReadback::Collect() {
    // Filled before the read, so a lost device still leaves a buffer of the right size.
    data.assign(static_cast<size_t>(rect.width) * rect.height, Color32(0, 0, 0, 0));
    GpuDevice* d = DeviceOf(generation);
    if (!d || !d->FinishReadback(ticket, data.data()))
        Log::Warning("Read-back lost its graphics context; the pixels read as transparent");
    // The ticket is spent; clearing it keeps Release() from cancelling it later.
    ticket = 0;
    isDone = true;
}

bool AsyncReadback::Poll() {
    if (!isStarted || isDone) return isDone;
    GpuDevice* d = DeviceOf(generation);
    // A lost device falls through to Collect(), so polling ends with transparent pixels instead of
    // waiting forever.
    if (d && !d->ReadbackReady(ticket)) return false;
    Collect();
    return true;
}

void AsyncReadback::Wait() {
    // Collects without asking whether the read is ready.
    if (isStarted && !isDone) Collect();
}

// A view into this object's data, empty until the read is done.
std::span<const Color32> AsyncReadback::pixels() const {
    if (!isDone) return {};
    return data;
}

// Finishes a pending read first; a read never started gives null.
std::shared_ptr<Texture2D> AsyncReadback::ToTexture2D() {
    if (!isStarted) return nullptr;
    Wait();
    auto tex = Texture2D::Create(rect.width, rect.height);
    if (rect.width > 0 && rect.height > 0) tex->SetPixels32(data);
    tex->Apply();
    return tex;
}

}  // namespace engine
