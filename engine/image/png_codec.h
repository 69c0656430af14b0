// PNG decode and encode for canvases, downloads and uploads.
//
// Images are 8-bit RGBA with rows stored bottom row first (pixel (x, y) at
// 4 * (x + width * y)), as textures are; PNG stores the top row first, so both
// directions flip. Decoding sets libpng's limits before reading anything, so a
// small file that claims a huge image is refused at its header, and the image data
// is measured against the header (inflating no more than the rows need) before
// libpng decodes it, so a small file that inflates to gigabytes is refused after
// the first rows' worth instead of being inflated to the end. Errors come back
// as values. A leaf module: libpng and zlib only, nothing else of the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, bottom row first
};

struct PngLimits {
    uint32_t maxWidth = 8192;
    uint32_t maxHeight = 8192;
    uint32_t maxChunkCache = 64;              // ancillary chunks kept, at most
    size_t maxChunkBytes = 4u * 1024 * 1024;  // largest single chunk (decompressed)
};

// What the header says, before any pixel is read.
struct PngInfo {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colorType = 0;  // libpng's PNG_COLOR_TYPE_*; 6 is RGBA
    bool interlaced = false;
    bool IsRgba8() const { return bitDepth == 8 && colorType == 6; }
};

struct PngInfoResult {
    PngInfo info;
    std::string error;  // empty on success
    bool Ok() const { return error.empty(); }
};

struct PngDecodeResult {
    RgbaImage image;
    std::string error;  // empty on success
    bool Ok() const { return error.empty(); }
};

struct PngEncodeResult {
    std::vector<uint8_t> bytes;
    std::string error;  // empty on success
    bool Ok() const { return error.empty(); }
};

// The eight-byte PNG signature is present.
bool HasPngSignature(std::span<const uint8_t> bytes);

// Reads the header only, under `limits`.
PngInfoResult ReadPngInfo(std::span<const uint8_t> bytes, const PngLimits& limits = {});

// Any PNG (palette, grey, 16-bit, interlaced) to 8-bit RGBA, bottom row first.
PngDecodeResult DecodePng(std::span<const uint8_t> bytes, const PngLimits& limits = {});

// 8-bit RGBA, bottom row first, to PNG at zlib level 1 with only the Sub filter
// (fast, slightly larger files).
PngEncodeResult EncodePng(std::span<const uint8_t> rgbaBottomFirst, int width, int height);

}  // namespace engine
