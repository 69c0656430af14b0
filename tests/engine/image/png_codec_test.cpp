// PNG codec: row order, conversion of other PNG kinds to RGBA, the encoder's
// settings, and refusal of hostile or broken files before they cost anything.
#include "engine/image/png_codec.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>

#include "tests/support/png_memory_writer.h"

namespace engine {
namespace {

// Each channel follows x and y in its own way, so swapped channels and mirrored or flipped rows
// show up in a comparison. Alpha is 255 in row 0 and 237 in row 18, so an encoder that drops alpha
// is caught too.
std::vector<uint8_t> Gradient(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 7);
            p[1] = static_cast<uint8_t>(y * 13);
            p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = static_cast<uint8_t>(255 - y);
        }
    return px;
}

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// Appends one chunk with a correct CRC.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBe32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because a PNG chunk's CRC covers the type and the data
    // but not the length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    PutBe32(out, static_cast<uint32_t>(crc));
}

// Gives only the signature and IHDR, 33 bytes, so a test can claim a size without any pixels
// behind it. IHDR's last three bytes, all 0 here, are the compression, filter and interlace
// methods.
std::vector<uint8_t> FileWithHeader(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    PutBe32(ihdr, w);
    PutBe32(ihdr, h);
    ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, 0});
    PutChunk(out, "IHDR", ihdr);
    return out;
}

// Writes a grey or palette PNG with libpng directly, top row first.
std::vector<uint8_t> WriteOtherKind(int colorType, int w, int h) {
    std::vector<uint8_t> out;
    png_infop info = nullptr;
    png_structp png = testsupport::NewMemoryPngWriter(out, info);
    png_set_IHDR(png, info, w, h, 8, colorType, PNG_INTERLACE_ADAM7, 0, 0);
    png_color palette[2] = {{10, 20, 30}, {200, 100, 50}};
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 2);
    png_write_info(png, info);
    // Adam7 makes this 7 passes, and libpng wants every row handed over in each of them, so the
    // row loop runs inside the pass loop.
    int passes = png_set_interlace_handling(png);
    std::vector<uint8_t> row(w);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y) {
            // Grey rows hold 0, 40, 80 and so on; in a palette file the top row uses entry 1 and
            // the rest entry 0. The test of other kinds relies on these values to tell rows apart.
            for (int x = 0; x < w; ++x)
                row[x] = colorType == PNG_COLOR_TYPE_PALETTE ? (y == 0 ? 1 : 0) : uint8_t(y * 40);
            png_write_row(png, row.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(PngCodecTest, RoundTripKeepsPixelsAndBottomFirstRows) {
    const int w = 37, h = 19;
    auto px = Gradient(w, h);
    auto encoded = EncodePng(px, w, h);
    ASSERT_TRUE(encoded.Ok()) << encoded.error;
    ASSERT_TRUE(HasPngSignature(encoded.bytes));
    auto info = ReadPngInfo(encoded.bytes);
    ASSERT_TRUE(info.Ok());
    EXPECT_EQ(info.info.width, w);
    EXPECT_EQ(info.info.height, h);
    EXPECT_TRUE(info.info.IsRgba8());
    auto decoded = DecodePng(encoded.bytes);
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    EXPECT_EQ(decoded.image.width, w);
    EXPECT_EQ(decoded.image.height, h);
    EXPECT_EQ(decoded.image.rgba, px);
}

// A round trip alone can't prove this: an encoder and a decoder that both forgot to flip would
// still agree. So the test reads the file's own bytes.
TEST(PngCodecTest, FileStoresTopRowFirst) {
    // A 2x2 image: bottom row red, top row blue. A PNG viewer shows blue on top.
    std::vector<uint8_t> px = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    auto encoded = EncodePng(px, 2, 2);
    ASSERT_TRUE(encoded.Ok());
    // Pull the first IDAT and inflate it: row 0 of the file must be the blue one.
    size_t at = 8;
    std::vector<uint8_t> idat;
    while (at + 8 <= encoded.bytes.size()) {
        uint32_t len = Be32(&encoded.bytes[at]);
        if (std::memcmp(&encoded.bytes[at + 4], "IDAT", 4) == 0)
            idat.insert(idat.end(), encoded.bytes.begin() + at + 8, encoded.bytes.begin() + at + 8 + len);
        // Length, type and CRC take 4 bytes each around the data, hence 12. IHDR with its 13 data
        // bytes moves at from 8 to 33.
        at += 12 + len;
    }
    // Two rows of one filter byte and 2 * 4 pixel bytes make 18, so the second row's filter byte
    // is at 9.
    uint8_t raw[18];
    uLongf rawLen = sizeof raw;
    ASSERT_EQ(uncompress(raw, &rawLen, idat.data(), idat.size()), Z_OK);
    ASSERT_EQ(rawLen, 18u);
    EXPECT_EQ(raw[0], 1);  // Sub filter on every row
    EXPECT_EQ(raw[9], 1);
    EXPECT_EQ(raw[1], 0);  // Sub of the first pixel is the pixel: blue
    EXPECT_EQ(raw[3], 255);
}

TEST(PngCodecTest, OtherKindsBecomeRgba) {
    auto grey = DecodePng(WriteOtherKind(PNG_COLOR_TYPE_GRAY, 5, 3));
    ASSERT_TRUE(grey.Ok()) << grey.error;
    ASSERT_EQ(grey.image.rgba.size(), 5u * 3 * 4);
    // Bottom row first: the file's last row (value 80) comes first.
    EXPECT_EQ(grey.image.rgba[0], 80);
    EXPECT_EQ(grey.image.rgba[2], 80);
    EXPECT_EQ(grey.image.rgba[3], 255);
    auto pal = DecodePng(WriteOtherKind(PNG_COLOR_TYPE_PALETTE, 4, 2));
    ASSERT_TRUE(pal.Ok()) << pal.error;
    // Row 0 in memory is the bottom one, so the top of this 4x2 image starts after 4 pixels of 4
    // bytes.
    const uint8_t* topRow = &pal.image.rgba[4 * 4];
    EXPECT_EQ(topRow[0], 200);
    EXPECT_EQ(topRow[3], 255);
    EXPECT_EQ(pal.image.rgba[0], 10);
}

TEST(PngCodecTest, HugeClaimIsRefusedAtTheHeader) {
    // As RGBA this would take 40 GB, yet the finished file is 1057 bytes. The check on the message
    // shows that the size was refused, not the junk in IDAT.
    auto file = FileWithHeader(100000, 100000, 8, 6);
    PutChunk(file, "IDAT", std::vector<uint8_t>(1000, 0x55));
    PutChunk(file, "IEND", {});
    ASSERT_LT(file.size(), 1200u);
    auto decoded = DecodePng(file);
    EXPECT_FALSE(decoded.Ok());
    EXPECT_NE(decoded.error.find("exceeds user limit"), std::string::npos) << decoded.error;
    EXPECT_TRUE(decoded.image.rgba.empty());
    PngLimits tight;
    tight.maxWidth = tight.maxHeight = 512;
    // One pixel over in width, with the height right at the limit; the header alone has to be
    // enough to refuse it.
    auto header = ReadPngInfo(FileWithHeader(513, 512, 8, 6), tight);
    EXPECT_FALSE(header.Ok());
}

TEST(PngCodecTest, BrokenFilesFailWithAMessage) {
    auto good = EncodePng(Gradient(16, 16), 16, 16).bytes;
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<uint8_t> badCrc = good;
    badCrc[40] ^= 0xff;  // inside the first IDAT
    std::vector<uint8_t> notPng = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
    for (const auto& bytes : {truncated, badCrc, notPng, std::vector<uint8_t>{}}) {
        auto decoded = DecodePng(bytes);
        EXPECT_FALSE(decoded.Ok());
        EXPECT_FALSE(decoded.error.empty());
    }
    // A 2x2 image needs 16 bytes, so a 10-byte buffer has to be refused rather than read past its
    // end.
    EXPECT_FALSE(EncodePng(std::vector<uint8_t>(10), 2, 2).Ok());
}

}  // namespace
}  // namespace engine
