// Turns PNG bytes into textures without stalling a frame: the header is read on the
// main thread, the pixels are decoded by a job on a worker thread, and the texture is
// made on the main thread once the job is done. From the second decode of a run on, at
// most one decode starts per frame, so filling a gallery from the byte cache is spread
// over frames. Decode routines run on the PNGLoader object; destroying it stops them
// without calling back. Main thread only (apart from the job itself).
// Depends on the engine (components, routines, worker pool, PNG codec, textures).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/image/png_codec.h"
#include "game/frame/singleton.h"
#include "game/net/net_utility.h"

namespace game {

// The platform's PNG decoder: Start reads the header on the calling thread and hands the
// decoding to a worker; the result is read on the main thread once IsDone().
// Every image it opens is a painting: anything larger than a canvas is refused at its
// header, before a pixel buffer is made for it.
class PngDecodeJob {
public:
    static constexpr uint32_t MAX_IMAGE_SIDE = 512;
    static engine::PngLimits Limits();

    static std::shared_ptr<PngDecodeJob> Start(const Bytes& bytes);

    bool IsDone() const { return done.load(std::memory_order_acquire); }
    // Call once IsDone(): whether the image decoded, and why not.
    bool Ok() const { return IsDone() && error.empty(); }
    const std::string& Error() const { return error; }
    int width() const { return image.width; }
    int height() const { return image.height; }
    // The decoded pixels, bottom row first; moves them out.
    engine::RgbaImage TakeImage() { return std::move(image); }

private:
    std::atomic<bool> done{false};
    std::string error;
    engine::RgbaImage image;
};

class PNGLoader : public Singleton<PNGLoader> {
public:
    static constexpr int MAX_CALLS_PER_FRAME = 1;
    static int lastFrameUpdated;
    static int callsThisFrame;
    // Decodes started this run (a figure for tools and tests).
    static int decodesStarted;

    using TextureCallback = NetUtility::TextureCallback;

    // Starts the decode routine on the loader; onComplete(texture, bytes) when done.
    // Bytes the decoder refuses end the routine with a logged error and no callback.
    static void GetTextureFromBytes(Bytes bytes, TextureCallback onComplete);
    // A texture `columns` wide and `rows` high holding the raw 32-bit pixels (bottom row first).
    static NetTexture ConvertPixelsToTexture(const std::vector<uint8_t>& outputPixels, int rows, int columns);
    static NetTexture TextureFromImage(const engine::RgbaImage& image) {
        return ConvertPixelsToTexture(image.rgba, image.height, image.width);
    }

    // Back to the state of a new run (tests).
    static void ResetForNewRun();

private:
    engine::Routine DecodeRoutine(Bytes bytes, TextureCallback onComplete);
};

}  // namespace game
