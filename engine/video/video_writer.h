// VideoWriter: writes a sequence of RGBA frames as a video or an animation file, the
// format chosen by the file's extension: ".webm" (VP9), ".mp4" (H.264), ".gif" (a fixed
// 256-colour palette) or ".png" / ".apng" (animated PNG, lossless). Frames are 8-bit RGBA
// with the bottom row first, as the engine's textures hold them. Encoding goes through
// the system's FFmpeg libraries, which stay private to this module.
// Depends on the engine's result type only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/base/result.h"

namespace engine {

class VideoWriter {
public:
    VideoWriter();
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Whether `path`'s extension names a format this writer makes.
    static bool SupportsPath(const std::string& path);
    // Opens `path` for frames of `width` x `height` (even sizes for the video formats) at
    // `framesPerSecond`.
    Status Open(const std::string& path, int width, int height, int framesPerSecond);
    // One frame, width * height * 4 bytes, bottom row first.
    Status AddFrame(std::span<const uint8_t> rgbaBottomFirst);
    // Flushes the encoder and finishes the file; a writer that is not closed leaves no file.
    Status Close();
    int FramesWritten() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace engine
