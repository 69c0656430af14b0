// AsyncReadback: reading a render texture's pixels back to the CPU without stalling the
// frame. Start() queues the copy into a GPU-side buffer and returns at once; Poll() says,
// without waiting, whether the pixels have arrived (and takes them when they have); Wait()
// is the blocking fallback. A painting saved or uploaded after a bake reads this way.
// Engine types only, no GL. Main thread only. Without a graphics context a read completes
// at once with transparent black pixels, as render textures read there.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/rect.h"

namespace engine {

class RenderTexture;
class Texture2D;

class AsyncReadback {
public:
    AsyncReadback() = default;
    ~AsyncReadback();
    AsyncReadback(AsyncReadback&& other) noexcept;
    AsyncReadback& operator=(AsyncReadback&& other) noexcept;
    AsyncReadback(const AsyncReadback&) = delete;
    AsyncReadback& operator=(const AsyncReadback&) = delete;

    // Starts reading `block` of `source` (all of it when none is given; clamped to it).
    // What is read is what the texture holds now: later draws into it do not change it.
    static AsyncReadback Start(RenderTexture& source, std::optional<RectInt> block = std::nullopt);

    // True once the pixels are here. Never waits.
    bool Poll();
    // Waits until the pixels are here.
    void Wait();
    bool started() const { return isStarted; }
    bool done() const { return isDone; }

    // The block read, in the source's pixels.
    RectInt block() const { return rect; }
    // The pixels, bottom row first, block().width a row; empty until done().
    std::span<const Color32> pixels() const;
    // A new readable texture of the block's size holding the pixels (waits when needed).
    std::shared_ptr<Texture2D> ToTexture2D();

private:
    void Release();
    void Collect();

    uint64_t ticket = 0;
    uint64_t generation = 0;  // of the device the read was started on
    RectInt rect;
    std::vector<Color32> data;
    bool isStarted = false;
    bool isDone = false;
};

}  // namespace engine
