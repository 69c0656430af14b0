// The video writer against the system's FFmpeg: each format's file is what a player opens
// (its signature, and reading it back gives the frames written), a writer that is never
// closed leaves no file, and bad requests are refused before anything is written.
#include "engine/video/video_writer.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("video-test-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

std::vector<uint8_t> Frame(int width, int height, int n) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
            const bool painted = x < n * width / 10;  // a band growing left to right
            p[0] = painted ? 200 : 255;
            p[1] = painted ? 40 : 255;
            p[2] = painted ? 30 : 255;
            p[3] = 255;
        }
    return px;
}

std::string Head(const fs::path& file, size_t n) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    return bytes;
}

int PacketsIn(const fs::path& file) {
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, file.c_str(), nullptr, nullptr) < 0) return -1;
    avformat_find_stream_info(ctx, nullptr);
    AVPacket* packet = av_packet_alloc();
    int count = 0;
    while (av_read_frame(ctx, packet) >= 0) {
        ++count;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&ctx);
    return count;
}

TEST(VideoWriterTest, EachFormatWritesAFileThatReadsBackWithItsFrames) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string signature;
        size_t at;
    };
    const Case cases[] = {
        {"t.gif", "GIF89a", 0},
        {"t.png", "\x89PNG", 0},
        {"t.webm", "\x1A\x45\xDF\xA3", 0},
        {"t.mp4", "ftyp", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path / c.name;
        engine::VideoWriter writer;
        ASSERT_TRUE(writer.Open(file.string(), 64, 48, 10).ok());
        for (int n = 0; n < 10; ++n) ASSERT_TRUE(writer.AddFrame(Frame(64, 48, n)).ok());
        ASSERT_TRUE(writer.Close().ok());
        EXPECT_EQ(writer.FramesWritten(), 10);
        ASSERT_TRUE(fs::exists(file));
        EXPECT_FALSE(fs::exists(file.string() + ".part"));
        EXPECT_EQ(Head(file, c.at + c.signature.size()).substr(c.at), c.signature);
        // Encoders may fold unchanged frames, but every one here differs from the last.
        EXPECT_EQ(PacketsIn(file), 10);
    }
}

TEST(VideoWriterTest, RefusesBadRequestsAndLeavesNoFileWhenNotClosed) {
    TempDir dir;
    engine::VideoWriter writer;
    EXPECT_FALSE(writer.Open((dir.path / "t.avi").string(), 64, 48, 10).ok());
    EXPECT_FALSE(writer.Open((dir.path / "t.mp4").string(), 63, 48, 10).ok());  // odd width for a video
    EXPECT_FALSE(writer.AddFrame(Frame(64, 48, 1)).ok());                       // nothing open
    EXPECT_FALSE(engine::VideoWriter::SupportsPath("x.txt"));
    EXPECT_TRUE(engine::VideoWriter::SupportsPath("x.WEBM"));

    const fs::path file = dir.path / "unfinished.gif";
    {
        engine::VideoWriter abandoned;
        ASSERT_TRUE(abandoned.Open(file.string(), 64, 48, 10).ok());
        EXPECT_FALSE(abandoned.AddFrame(std::vector<uint8_t>(10)).ok());  // the wrong size
        ASSERT_TRUE(abandoned.AddFrame(Frame(64, 48, 1)).ok());
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
}

}  // namespace
