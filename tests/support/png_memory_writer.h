// A libpng writer whose output goes to a byte vector, for tests that make PNG files of
// kinds the game's own encoder never writes (grey, palette, 16-bit, with text chunks).
// Header-only, since each test folder is its own program. Depends only on libpng.
#pragma once

#include <png.h>

#include <cstdint>
#include <vector>

namespace testsupport {

// A write struct appending to `out`, with its info struct in `info`; the caller sets the
// header, writes the rows and frees both with png_destroy_write_struct.
inline png_structp NewMemoryPngWriter(std::vector<uint8_t>& out, png_infop& info) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    info = png_create_info_struct(png);
    png_set_write_fn(png, &out, [](png_structp p, png_bytep d, png_size_t n) {
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), d, d + n);
    }, nullptr);
    return png;
}

}  // namespace testsupport
