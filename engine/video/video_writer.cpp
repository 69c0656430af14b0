// The FFmpeg side: one muxer and one encoder per file, frames converted with swscale
// (or, for GIF, mapped onto a fixed palette here: swscale has no palette output), written
// to a temporary file beside the target and moved into place when the file is complete.
#include "engine/video/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine {

namespace {

enum class Format { None, WebM, Mp4, Gif, Apng };

// Takes the text after the last dot of the whole path, in any letter case: "clip.MP4" is Mp4,
// while "a.b/clip" gives "b/clip" and so None.
Format FormatOf(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) return Format::None;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "webm") return Format::WebM;
    if (ext == "mp4") return Format::Mp4;
    if (ext == "gif") return Format::Gif;
    if (ext == "png" || ext == "apng") return Format::Apng;
    return Format::None;
}

Error Failed(const std::string& what, int code = 0) {
    std::string message = what;
    if (code < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(code, text, sizeof text);
        message += ": " + std::string(text);
    }
    return Error::Make(ErrorKind::Failed, message);
}

// 6 levels of red, 7 of green, 6 of blue, then four greys: 256 entries.
constexpr int R_LEVELS = 6, G_LEVELS = 7, B_LEVELS = 6;

// Rounds to the nearest level, from 0 to levels - 1. For 128 and 6 levels: (640 + 127) / 255 = 3.
uint8_t Level(int value, int levels) { return static_cast<uint8_t>((value * (levels - 1) + 127) / 255); }

}  // namespace

// Owns every FFmpeg object of one file, so dropping it at any point of Open or later frees
// whatever had been made by then. The stream is the exception: it belongs to the muxer and goes
// with it.
struct VideoWriter::State {
    std::string path, tempPath;
    Format format = Format::None;
    AVFormatContext* muxer = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int width = 0, height = 0;
    int64_t pts = 0;
    int frames = 0;
    bool headerWritten = false;
    // Set only after the finished file has its final name; until then the destructor deletes the
    // temporary file.
    bool closed = false;
    std::vector<uint8_t> topFirst;

    ~State() {
        if (sws) sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        // The file handle has to be closed first, since freeing the muxer context does not close
        // it, and the file is removed only after that.
        if (muxer) {
            if (muxer->pb) avio_closep(&muxer->pb);
            avformat_free_context(muxer);
        }
        if (!closed && !tempPath.empty()) std::remove(tempPath.c_str());
    }

    // Moves every packet the encoder has ready into the muxer. EAGAIN means it wants more frames
    // and ends a normal call; when flushing, the end is AVERROR_EOF, which at any other time
    // counts as a failure.
    Status Drain(bool flushing) {
        while (true) {
            const int got = avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || (flushing && got == AVERROR_EOF)) return Status();
            if (got < 0) return Failed("encoding failed", got);
            // The encoder counts in frames, but the muxer may have picked another unit when the
            // header was written. At 30 frames per second, frame 15 becomes 500 in a stream that
            // counts milliseconds.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int wrote = av_interleaved_write_frame(muxer, packet);
            av_packet_unref(packet);
            if (wrote < 0) return Failed("writing " + path + " failed", wrote);
        }
    }
};

VideoWriter::VideoWriter() = default;
// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
VideoWriter::~VideoWriter() = default;

// Judges the name alone; Open can still fail when FFmpeg lacks the encoder.
bool VideoWriter::SupportsPath(const std::string& path) { return FormatOf(path) != Format::None; }

// Still gives the count after Close, since the state is kept until the next Open.
int VideoWriter::FramesWritten() const { return state ? state->frames : 0; }

// Drops any earlier video first, and with it the temporary file if that video was not closed. The
// new state is built in a local and handed over only at the end, so a failed Open leaves the
// writer not open.
Status VideoWriter::Open(const std::string& path, int width, int height, int framesPerSecond) {
    state.reset();
    auto s = std::make_unique<State>();
    s->format = FormatOf(path);
    if (s->format == Format::None)
        return Error::Make(ErrorKind::Invalid, "unknown file kind for " + path + " (use .webm, .mp4, .gif or .png)");
    const bool video = s->format == Format::WebM || s->format == Format::Mp4;
    // The video formats use 4:2:0 pixels, whose colour planes have half the width and height,
    // hence the even sizes: 640 x 361 is refused for .mp4 but accepted for .gif.
    if (width <= 0 || height <= 0 || framesPerSecond <= 0 || (video && (width % 2 || height % 2)))
        return Error::Make(ErrorKind::Invalid, "bad frame size or rate");
    s->path = path;
    // Being in the same folder as the target lets Close finish with a plain rename.
    s->tempPath = path + ".part";
    s->width = width;
    s->height = height;
    av_log_set_level(AV_LOG_ERROR);

    const char* muxerName = s->format == Format::WebM  ? "webm"
                            : s->format == Format::Mp4 ? "mp4"
                            : s->format == Format::Gif ? "gif"
                                                       : "apng";
    // The muxer is named outright because FFmpeg could not tell the format from a name ending in
    // ".part".
    int rc = avformat_alloc_output_context2(&s->muxer, nullptr, muxerName, s->tempPath.c_str());
    if (rc < 0 || !s->muxer) return Failed("no muxer for " + std::string(muxerName), rc);

    const AVCodec* encoder = nullptr;
    AVPixelFormat pixels = AV_PIX_FMT_YUV420P;
    switch (s->format) {
        case Format::WebM:
            encoder = avcodec_find_encoder_by_name("libvpx-vp9");
            if (!encoder) encoder = avcodec_find_encoder(AV_CODEC_ID_VP8);
            break;
        case Format::Mp4:
            encoder = avcodec_find_encoder_by_name("libx264");
            if (!encoder) encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
            break;
        case Format::Gif:
            encoder = avcodec_find_encoder(AV_CODEC_ID_GIF);
            pixels = AV_PIX_FMT_PAL8;
            break;
        case Format::Apng:
            encoder = avcodec_find_encoder(AV_CODEC_ID_APNG);
            pixels = AV_PIX_FMT_RGBA;
            break;
        case Format::None: break;
    }
    if (!encoder) return Failed(std::string("this system's FFmpeg has no encoder for ") + muxerName);
    s->stream = avformat_new_stream(s->muxer, nullptr);
    s->codec = avcodec_alloc_context3(encoder);
    if (!s->stream || !s->codec) return Failed("out of memory");
    s->codec->width = width;
    s->codec->height = height;
    s->codec->pix_fmt = pixels;
    // One tick is one frame, so timestamps can simply count up by one.
    s->codec->time_base = AVRational{1, framesPerSecond};
    s->codec->framerate = AVRational{framesPerSecond, 1};
    s->stream->time_base = s->codec->time_base;
    if (video) s->codec->gop_size = framesPerSecond * 2;
    // Such containers keep the encoder's headers at the file level, not in the packets. The flag
    // must be set before the encoder is opened, and the stream parameters copied after, when those
    // headers exist.
    if (s->muxer->oformat->flags & AVFMT_GLOBALHEADER) s->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (s->format == Format::WebM) {
        av_dict_set(&options, "crf", "32", 0);
        av_dict_set(&options, "b", "0", 0);
        av_dict_set(&options, "deadline", "good", 0);
        av_dict_set(&options, "cpu-used", "4", 0);
    } else if (s->format == Format::Mp4) {
        av_dict_set(&options, "preset", "veryfast", 0);
        av_dict_set(&options, "crf", "23", 0);
    }
    rc = avcodec_open2(s->codec, encoder, &options);
    // Options the encoder did not recognise stay in the dictionary instead of failing the open, so
    // a fallback encoder can be given the same list; the rest is freed here.
    av_dict_free(&options);
    if (rc < 0) return Failed("cannot start the encoder", rc);
    rc = avcodec_parameters_from_context(s->stream->codecpar, s->codec);
    if (rc < 0) return Failed("cannot describe the stream", rc);

    rc = avio_open(&s->muxer->pb, s->tempPath.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) return Failed("cannot write " + s->tempPath, rc);
    AVDictionary* muxOptions = nullptr;
    // Zero means repeat without end, both for this option and for "plays" below.
    if (s->format == Format::Gif) av_dict_set(&muxOptions, "loop", "0", 0);
    if (s->format == Format::Apng) av_dict_set(&muxOptions, "plays", "0", 0);
    rc = avformat_write_header(s->muxer, &muxOptions);
    av_dict_free(&muxOptions);
    if (rc < 0) return Failed("cannot start " + path, rc);
    s->headerWritten = true;

    s->frame = av_frame_alloc();
    s->packet = av_packet_alloc();
    if (!s->frame || !s->packet) return Failed("out of memory");
    s->frame->format = pixels;
    s->frame->width = width;
    s->frame->height = height;
    // Needs the format and size set above. Rows may be padded, so code that fills the frame must
    // step by linesize, not by width.
    rc = av_frame_get_buffer(s->frame, 0);
    if (rc < 0) return Failed("out of memory", rc);
    if (pixels != AV_PIX_FMT_PAL8 && pixels != AV_PIX_FMT_RGBA) {
        s->sws = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, pixels, SWS_BICUBIC, nullptr, nullptr,
                                nullptr);
        if (!s->sws) return Failed("cannot convert frames");
    }
    s->topFirst.resize(static_cast<size_t>(width) * height * 4);
    state = std::move(s);
    return Status();
}

// Flips the rows into topFirst, converts them into the one reused frame, sends it and collects the
// packets that are ready. The caller's buffer is only read during the call.
Status VideoWriter::AddFrame(std::span<const uint8_t> rgba) {
    if (!state || state->closed) return Error::Make(ErrorKind::Invalid, "the video is not open");
    State& s = *state;
    const size_t row = static_cast<size_t>(s.width) * 4;
    if (rgba.size() != row * s.height) return Error::Make(ErrorKind::Invalid, "a frame of the wrong size");
    // FFmpeg expects the top row first: with 3 rows, output row 0 is input row 2.
    for (int y = 0; y < s.height; ++y)
        std::memcpy(s.topFirst.data() + row * y, rgba.data() + row * (s.height - 1 - y), row);

    // The encoder may still hold the previous frame's buffer; this gives the frame its own copy in
    // that case, so that writing below does not alter a picture waiting to be encoded.
    int rc = av_frame_make_writable(s.frame);
    if (rc < 0) return Failed("out of memory", rc);
    if (s.sws) {
        const uint8_t* source[1] = {s.topFirst.data()};
        const int stride[1] = {static_cast<int>(row)};
        sws_scale(s.sws, source, stride, 0, s.height, s.frame->data, s.frame->linesize);
    } else if (s.format == Format::Apng) {
        for (int y = 0; y < s.height; ++y)
            std::memcpy(s.frame->data[0] + static_cast<size_t>(s.frame->linesize[0]) * y, s.topFirst.data() + row * y, row);
    } else {
        auto* palette = reinterpret_cast<uint32_t*>(s.frame->data[1]);
        int i = 0;
        // Blue runs fastest, then green, then red. The pixel loop below works out its index in the
        // same order, so the two must change together.
        for (int r = 0; r < R_LEVELS; ++r)
            for (int g = 0; g < G_LEVELS; ++g)
                for (int b = 0; b < B_LEVELS; ++b, ++i)
                    palette[i] = 0xFF000000u | (uint32_t(r * 255 / (R_LEVELS - 1)) << 16) |
                                 (uint32_t(g * 255 / (G_LEVELS - 1)) << 8) | uint32_t(b * 255 / (B_LEVELS - 1));
        for (int grey = 0; i < 256; ++i, ++grey) {
            const uint32_t v = static_cast<uint32_t>(51 * (grey + 1) - 25);
            palette[i] = 0xFF000000u | (v << 16) | (v << 8) | v;
        }
        for (int y = 0; y < s.height; ++y) {
            uint8_t* out = s.frame->data[0] + static_cast<size_t>(s.frame->linesize[0]) * y;
            const uint8_t* in = s.topFirst.data() + row * y;
            // Alpha is ignored here. The pixel (242, 138, 42) has levels 5, 3 and 1, so its index
            // is (5 * 7 + 3) * 6 + 1 = 229, which the palette shows as (255, 127, 51).
            for (int x = 0; x < s.width; ++x, in += 4)
                out[x] = static_cast<uint8_t>((Level(in[0], R_LEVELS) * G_LEVELS + Level(in[1], G_LEVELS)) * B_LEVELS +
                                              Level(in[2], B_LEVELS));
        }
    }
    s.frame->pts = s.pts++;
    rc = avcodec_send_frame(s.codec, s.frame);
    if (rc < 0) return Failed("encoding failed", rc);
    // Emptying the encoder after each frame keeps it ready to accept the next one.
    if (Status drained = s.Drain(false); !drained.ok()) return drained;
    // Counts frames the encoder has taken; it may still be holding some of them until Close.
    ++s.frames;
    return Status();
}

// The order matters: flush the encoder, write the trailer, close the file, then rename. If a step
// fails, the state stays unclosed and the temporary file goes when the writer is destroyed or
// opened again.
Status VideoWriter::Close() {
    if (!state || state->closed) return Error::Make(ErrorKind::Invalid, "the video is not open");
    State& s = *state;
    // A null frame tells the encoder that no more will come, so it releases the ones it was
    // holding back.
    int rc = avcodec_send_frame(s.codec, nullptr);
    if (rc < 0) return Failed("encoding failed", rc);
    if (Status drained = s.Drain(true); !drained.ok()) return drained;
    rc = av_write_trailer(s.muxer);
    if (rc < 0) return Failed("cannot finish " + s.path, rc);
    avio_closep(&s.muxer->pb);
    if (std::rename(s.tempPath.c_str(), s.path.c_str()) != 0) return Failed("cannot move the file to " + s.path);
    s.closed = true;
    return Status();
}

}  // namespace engine
