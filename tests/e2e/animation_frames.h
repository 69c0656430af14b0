// Reads every frame of a video or animation file back as 8-bit RGBA (top row first),
// through the system's FFmpeg, so a test can look at what an export shows.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// Decodes the best video stream of a file into a list of tightly packed RGBA pictures, four bytes
// a pixel with no padding between rows. ReadAnimationFrames feeds packets to the decoder and
// converts each frame that comes out, keeping them all in memory. It reports no errors: a file
// that cannot be opened or decoded gives an empty list.
struct RgbaFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

inline std::vector<RgbaFrame> ReadAnimationFrames(const std::string& path) {
    std::vector<RgbaFrame> frames;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return frames;
    avformat_find_stream_info(format, nullptr);
    // Negative when there is no video stream; decoder and codec then stay null and only the
    // cleanup runs.
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* decoder = stream >= 0 ? avcodec_find_decoder(format->streams[stream]->codecpar->codec_id) : nullptr;
    AVCodecContext* codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (codec && avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(codec, decoder, nullptr) >= 0) {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        SwsContext* sws = nullptr;
        // One packet may yield no frame or several, so this takes frames until the decoder has
        // none ready.
        auto take = [&] {
            while (avcodec_receive_frame(codec, frame) >= 0) {
                // Reuses the converter while size and pixel format stay the same and makes a new
                // one when they change.
                sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                           frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr,
                                           nullptr);
                RgbaFrame out{frame->width, frame->height, std::vector<uint8_t>(size_t(frame->width) * frame->height * 4)};
                uint8_t* dst[1] = {out.rgba.data()};
                const int stride[1] = {frame->width * 4};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
                frames.push_back(std::move(out));
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0) take();
            av_packet_unref(packet);
        }
        // A null packet starts draining; without it, frames the decoder still holds back would be
        // missing from the end.
        avcodec_send_packet(codec, nullptr);
        take();
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return frames;
}

}  // namespace e2e
