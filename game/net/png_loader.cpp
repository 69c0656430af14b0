// Decode scheduling: a frame budget of one decode start, counted with the frame number
// of the last budget reset; the job itself runs on the engine's shared worker pool.
#include "game/net/png_loader.h"

#include <cstring>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/worker_pool.h"
#include "engine/render/texture.h"

namespace game {

// The value -1 stands for "no reset yet": it makes the first check in DecodeRoutine that finds the
// budget used up see a new frame.
int PNGLoader::lastFrameUpdated = -1;
int PNGLoader::callsThisFrame = 0;
int PNGLoader::decodesStarted = 0;

engine::PngLimits PngDecodeJob::Limits() {
    engine::PngLimits limits;
    limits.maxWidth = MAX_IMAGE_SIDE;
    limits.maxHeight = MAX_IMAGE_SIDE;
    return limits;
}

// The worker's lambda holds its own shared pointer to the job, so the job outlives a routine that
// is stopped while the decode still runs.
std::shared_ptr<PngDecodeJob> PngDecodeJob::Start(const Bytes& bytes) {
    auto job = std::make_shared<PngDecodeJob>();
    engine::PngInfoResult header = engine::ReadPngInfo(bytes, Limits());
    if (!header.Ok()) {
        // A refused header yields a job that is already finished, so callers wait for it and check
        // it like any other; no worker is used.
        job->error = header.error;
        job->done.store(true, std::memory_order_release);
        return job;
    }
    engine::WorkerPool::Shared().Run([job, bytes] {
        engine::PngDecodeResult result = engine::DecodePng(bytes, Limits());
        if (result.Ok()) {
            job->image = std::move(result.image);
        } else {
            job->error = result.error;
        }
        // This must come after the image or error is written. The release store pairs with the
        // acquire load in IsDone(), so a thread that sees true also sees the result.
        job->done.store(true, std::memory_order_release);
    });
    return job;
}

// Without a loader instance the request ends here and onComplete is not called.
void PNGLoader::GetTextureFromBytes(Bytes bytes, TextureCallback onComplete) {
    PNGLoader* loader = Instance();
    if (!loader) return;
    loader->StartRoutine(loader->DecodeRoutine(std::move(bytes), std::move(onComplete)));
}

engine::Routine PNGLoader::DecodeRoutine(Bytes bytes, TextureCallback onComplete) {
    // The frame number is recorded only when the budget is found used up. With three requests in
    // frame 10 of a new run, the first starts at once, the second finds 1 call and frame -1,
    // resets and starts, and the third finds frame 10 and waits.
    while (callsThisFrame >= MAX_CALLS_PER_FRAME) {
        if (lastFrameUpdated == engine::Time::frameCount()) {
            co_await engine::NextFrame{};
        } else {
            lastFrameUpdated = engine::Time::frameCount();
            callsThisFrame = 0;
        }
    }
    ++callsThisFrame;
    ++decodesStarted;
    auto job = PngDecodeJob::Start(bytes);
    co_await engine::NextFrame{};
    // A named wait: g++ 12 destroys a braced temporary in a co_await expression twice.
    engine::WaitUntil decoded{[job] { return job->IsDone(); }};
    co_await decoded;
    if (!job->Ok()) {
        engine::Log::Error("PNGLoader: could not decode image: " + job->Error());
        co_return;
    }
    // TakeImage moves the pixels out of the job, so this can be done once per job.
    NetTexture texture = TextureFromImage(job->TakeImage());
    if (onComplete) onComplete(std::move(texture), bytes);
}

NetTexture PNGLoader::ConvertPixelsToTexture(const std::vector<uint8_t>& outputPixels, int rows, int columns) {
    auto texture = engine::Texture2D::Create(columns, rows);
    texture->filterMode = engine::FilterMode::Bilinear;
    texture->wrapMode = engine::TextureWrapMode::Clamp;
    // Widening before the multiplication keeps it out of int range limits. A 512 by 512 image
    // gives 262144 pixels, so 1048576 bytes are needed; a shorter buffer is not copied at all, and
    // surplus bytes are ignored.
    size_t count = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    if (outputPixels.size() >= count * 4) {
        std::vector<engine::Color32> pixels(count);
        std::memcpy(pixels.data(), outputPixels.data(), count * 4);
        texture->SetPixels32(pixels);
    }
    texture->Apply();
    return texture;
}

void PNGLoader::ResetForNewRun() {
    lastFrameUpdated = -1;
    callsThisFrame = 0;
}

}  // namespace game
