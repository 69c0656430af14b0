// libpng behind a small value-returning interface. libpng reports errors by
// longjmp; every libpng call sits in a function that owns the jump buffer and
// keeps its C++ objects outside the jumped-over region.
#include "engine/image/png_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include <png.h>
#include <zlib.h>

namespace engine {
namespace {

// Decoding and encoding each run in two layers: an outer function owns the buffers, state and row
// pointers, and an inner one owns the libpng handles and the setjmp point. The state object is
// handed to libpng both as error pointer and as I/O pointer, so callbacks find the data and leave
// their message there. A libpng error jumps to the inner function, which frees the handles and
// returns false; the outer one turns the message into the result's error. Decoding also walks the
// chunks once with zlib before libpng reads any pixels.
struct ReadState {
    std::span<const uint8_t> bytes;
    size_t offset = 0;
    char message[256] = {0};
    char warning[128] = {0};  // the first warning, which often says why the error came
};

void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    if (state) {
        const char* text = message ? message : "PNG error";
        if (state->warning[0])
            std::snprintf(state->message, sizeof state->message, "%s (%s)", text, state->warning);
        else
            std::snprintf(state->message, sizeof state->message, "%s", text);
    }
    // An error handler must not return to libpng. This jumps to the setjmp in DecodeInto() or
    // ReadInfoInto(); the text was copied into a fixed buffer first, so it survives the jump.
    png_longjmp(png, 1);
}

void OnWarning(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    if (state && !state->warning[0] && message) std::snprintf(state->warning, sizeof state->warning, "%s", message);
}

// Does nothing on purpose: with a null handler libpng would fall back to its default warning
// output.
void OnWriteWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // Comparing with what remains avoids overflow in offset + count. The offset never passes the
    // size, so the subtraction cannot wrap, and png_error does not return.
    if (count > state->bytes.size() - state->offset) png_error(png, "PNG data ends early");
    std::memcpy(out, state->bytes.data() + state->offset, count);
    state->offset += count;
}

// Opens a reader over `state` with the limits applied; null, with `state.message` set, on
// allocation failure.
png_structp OpenReader(ReadState& state, const PngLimits& limits, png_infop& info) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    if (png) info = png_create_info_struct(png);
    // Folds a failed info allocation into the null reader case, so one check below handles both.
    if (png && !info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        png = nullptr;
    }
    if (!png) {
        std::snprintf(state.message, sizeof state.message, "out of memory");
        return nullptr;
    }
    // The limits must be in place before the first read, since png_read_info already applies them
    // to the header and the chunks after it.
    png_set_user_limits(png, limits.maxWidth, limits.maxHeight);
    png_set_chunk_cache_max(png, limits.maxChunkCache);
    png_set_chunk_malloc_max(png, limits.maxChunkBytes);
    png_set_read_fn(png, &state, ReadBytes);
    return png;
}

// DecodeInto() calls this before the transforms are applied, so depth and colour type describe the
// file's own packing, which ImageDataBytes() needs.
PngInfo InfoOf(png_structp png, png_infop info) {
    PngInfo out;
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    out.bitDepth = png_get_bit_depth(png, info);
    out.colorType = png_get_color_type(png, info);
    out.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    return out;
}

// Bytes of filtered image data the header calls for: a filter byte and the packed
// pixels of every row, per Adam7 pass when interlaced.
uint64_t ImageDataBytes(const PngInfo& header) {
    int channels = 1;
    switch (header.colorType) {
        case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
        case PNG_COLOR_TYPE_RGB: channels = 3; break;
        case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
        // Grey and palette images store one sample per pixel; a palette entry is expanded to
        // colours only later.
        default: channels = 1; break;
    }
    const uint64_t bitsPerPixel = static_cast<uint64_t>(channels) * static_cast<uint64_t>(header.bitDepth);
    auto rowsOf = [&](uint64_t width, uint64_t height) {
        // An empty pass has no rows and thus no filter bytes, so it must count as zero.
        if (width == 0 || height == 0) return uint64_t{0};
        // Pixels are packed and each row is rounded up to a whole byte: 10 pixels at 1 bit take
        // (10 + 7) / 8 = 2 bytes, plus the filter byte makes 3.
        return height * (1 + (width * bitsPerPixel + 7) / 8);
    };
    const uint64_t w = static_cast<uint64_t>(header.width), h = static_cast<uint64_t>(header.height);
    if (!header.interlaced) return rowsOf(w, h);
    // First column and row of each Adam7 pass, and the steps between its pixels.
    static constexpr uint64_t X0[] = {0, 4, 0, 2, 0, 1, 0}, DX[] = {8, 8, 4, 4, 2, 2, 1};
    static constexpr uint64_t Y0[] = {0, 0, 4, 0, 2, 0, 1}, DY[] = {8, 8, 8, 4, 4, 2, 2};
    uint64_t total = 0;
    for (int pass = 0; pass < 7; ++pass) {
        // Counts the columns a pass hits, rounded up; the comparison also stops the unsigned
        // subtraction from wrapping. A 1x1 RGBA image at 8 bits has a pixel in the first pass
        // alone, so the total is 1 * (1 + 4) = 5 bytes.
        uint64_t pw = w > X0[pass] ? (w - X0[pass] + DX[pass] - 1) / DX[pass] : 0;
        uint64_t ph = h > Y0[pass] ? (h - Y0[pass] + DY[pass] - 1) / DY[pass] : 0;
        total += rowsOf(pw, ph);
    }
    return total;
}

uint32_t Read32(const uint8_t* p) {
    // PNG integers are big-endian. Widening each byte before the shift keeps a high first byte out
    // of a signed int's sign bit.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Inflates the IDAT stream only as far as `expected` bytes allow and refuses a stream
// that holds more, or anything after its end. libpng itself would inflate whatever
// follows the last row just to throw it away, so a small file could cost seconds.
// Returns an error text, or null when the stream holds exactly the image.
const char* CheckImageData(std::span<const uint8_t> bytes, uint64_t expected) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return "out of memory";
    // Inflated bytes land here and are overwritten; just their number matters.
    uint8_t sink[16384];
    uint64_t produced = 0;
    bool ended = false;
    const char* error = nullptr;
    // Starts after the eight-byte signature, which the callers have already checked.
    size_t offset = 8;
    // A chunk has 12 bytes around its data: length, type and checksum at 4 each. The condition
    // also keeps the subtraction in the length check from wrapping.
    while (!error && offset + 12 <= bytes.size()) {
        uint32_t length = Read32(bytes.data() + offset);
        const uint8_t* type = bytes.data() + offset + 4;
        if (length > bytes.size() - offset - 12) break;  // libpng reports the truncation
        const uint8_t* data = type + 4;
        offset += 12 + size_t{length};
        if (std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "IDAT", 4) != 0 || length == 0) continue;
        // All IDAT chunks form one zlib stream, so the inflate state carries over from chunk to
        // chunk and any non-empty IDAT after the stream's end is surplus.
        if (ended) {
            error = "data after the end of the image data";
            break;
        }
        zs.next_in = const_cast<Bytef*>(data);
        zs.avail_in = length;
        while (zs.avail_in > 0 && !ended) {
            zs.next_out = sink;
            // Offers one byte more than the image still needs. With 5 expected and none produced
            // the room is 6, and a sixth byte proves the excess without inflating further. As
            // produced never exceeds expected here, the room is at least 1.
            zs.avail_out = static_cast<uInt>(std::min<uint64_t>(sizeof sink, expected - produced + 1));
            int ret = inflate(&zs, Z_NO_FLUSH);
            // Repeats the room calculation with the old count, then subtracts what inflate left
            // unused, giving the bytes just written.
            produced += static_cast<uInt>(std::min<uint64_t>(sizeof sink, expected - produced + 1)) - zs.avail_out;
            if (produced > expected) {
                error = "more image data than the header allows";
                break;
            }
            if (ret == Z_STREAM_END) {
                ended = true;
                if (zs.avail_in > 0) error = "data after the end of the image data";
            } else if (ret != Z_OK) {
                // Leaves the error null, so null does not prove that the stream is intact, only
                // that no surplus was found.
                break;  // a damaged stream: libpng says how
            }
        }
    }
    inflateEnd(&zs);
    return error;
}

// Decodes into `image` (sized here); returns false with `state.message` set.
bool DecodeInto(ReadState& state, const PngLimits& limits, RgbaImage& image, std::vector<png_bytep>& rows) {
    png_infop info = nullptr;
    png_structp png = OpenReader(state, limits, info);
    if (!png) return false;
    // Later libpng errors resume here with a nonzero value. The image and row vectors belong to
    // the caller, so the jump skips no destructor, and neither handle is reassigned after this
    // point, so both are still valid to free.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_read_info(png, info);
    PngInfo header = InfoOf(png, info);
    // The check scans the whole input itself and leaves the reader's offset alone. Raising its
    // text through png_error gives it the same cleanup as libpng's own errors.
    if (const char* excess = CheckImageData(state.bytes, ImageDataBytes(header))) png_error(png, excess);
    // These transforms bring each format to four 8-bit channels: palette and low-depth grey are
    // expanded, transparency entries become alpha, 16-bit samples are cut to 8, grey becomes RGB,
    // and opaque alpha is added where there is none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the transforms to the info, so it must come before the row size is asked for.
    png_read_update_info(png, info);
    // The rows below are laid out at width * 4 bytes; a larger row from libpng would write past
    // them.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(header.width) * 4) png_error(png, "unexpected row size");
    image.width = header.width;
    image.height = header.height;
    image.rgba.resize(static_cast<size_t>(header.width) * header.height * 4);
    rows.resize(header.height);
    // Points libpng's top row at the end of the buffer, so the flip needs no second copy. With
    // height 3, rows 0, 1, 2 go to stored rows 2, 1, 0.
    for (int y = 0; y < header.height; ++y)
        rows[y] = image.rgba.data() + static_cast<size_t>(header.height - 1 - y) * header.width * 4;
    png_read_image(png, rows.data());
    // Reads on through the end chunk, so an error after the last pixel still fails the decode.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool ReadInfoInto(ReadState& state, const PngLimits& limits, PngInfo& out) {
    png_infop info = nullptr;
    png_structp png = OpenReader(state, limits, info);
    if (!png) return false;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Stops before the image data, so success says nothing about whether the pixels can be
    // decoded.
    png_read_info(png, info);
    out = InfoOf(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The encoder's counterpart of ReadState; the output vector is borrowed and must outlive the
// write.
struct WriteState {
    std::vector<uint8_t>* out = nullptr;
    char message[256] = {0};
};

void OnWriteError(png_structp png, png_const_charp message) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    if (state) std::snprintf(state->message, sizeof state->message, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

void WriteBytes(png_structp png, png_bytep data, png_size_t count) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    state->out->insert(state->out->end(), data, data + count);
}

// Bytes go straight to memory, so nothing needs flushing; a null here would select libpng's stdio
// flush.
void FlushBytes(png_structp) {}

bool EncodeInto(WriteState& state, const uint8_t* rgba, int width, int height, std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnWriteError, OnWriteWarning);
    // No message is set on this path, so EncodePng() supplies its general text.
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &state, WriteBytes, FlushBytes);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    rows.resize(height);
    // The same flip as in decoding, so the last stored row is written first. The cast is needed
    // for libpng's row type; the pixels are just read.
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgba + static_cast<size_t>(height - 1 - y) * width * 4);
    // Hands over pointers, not pixels: the row list and the caller's buffer must stay alive until
    // png_write_png has finished.
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool HasPngSignature(std::span<const uint8_t> bytes) {
    // The size test comes first because png_sig_cmp reads eight bytes.
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

PngInfoResult ReadPngInfo(std::span<const uint8_t> bytes, const PngLimits& limits) {
    PngInfoResult result;
    if (!HasPngSignature(bytes)) {
        result.error = "not a PNG file";
        return result;
    }
    ReadState state;
    state.bytes = bytes;
    // The fallback text matters: Ok() tests for an empty error, so a failure without a message
    // would pass as success.
    if (!ReadInfoInto(state, limits, result.info)) result.error = state.message[0] ? state.message : "bad PNG";
    return result;
}

PngDecodeResult DecodePng(std::span<const uint8_t> bytes, const PngLimits& limits) {
    PngDecodeResult result;
    if (!HasPngSignature(bytes)) {
        result.error = "not a PNG file";
        return result;
    }
    ReadState state;
    state.bytes = bytes;
    // Declared here rather than beside the setjmp, so a jump cannot skip its destructor.
    std::vector<png_bytep> rows;
    if (!DecodeInto(state, limits, result.image, rows)) {
        result.error = state.message[0] ? state.message : "bad PNG";
        // The image may be sized and partly filled when an error strikes; callers get an empty one
        // instead.
        result.image = RgbaImage{};
    }
    return result;
}

PngEncodeResult EncodePng(std::span<const uint8_t> rgbaBottomFirst, int width, int height) {
    PngEncodeResult result;
    // The signs are tested first, as a negative size would convert to a huge value. The length
    // must match exactly: 2x3 pixels need 24 bytes.
    if (width <= 0 || height <= 0 || rgbaBottomFirst.size() != static_cast<size_t>(width) * height * 4) {
        result.error = "pixel data does not match the size";
        return result;
    }
    WriteState state;
    state.out = &result.bytes;
    // Sets aside a quarter of the raw size plus some room to limit regrowth; the vector can still
    // grow beyond it.
    result.bytes.reserve(static_cast<size_t>(width) * height + 1024);
    std::vector<png_bytep> rows;
    if (!EncodeInto(state, rgbaBottomFirst.data(), width, height, rows)) {
        result.error = state.message[0] ? state.message : "PNG encode failed";
        // Drops the part of the file written before the error.
        result.bytes.clear();
    }
    return result;
}

}  // namespace engine
