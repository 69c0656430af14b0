/*
 * Turns encoded sounds or float samples into 16-bit PCM clips. LoadFile reads a whole file and
 * passes it to Decode, where libsndfile pulls the bytes through callbacks working on a MemoryFile;
 * the header is checked before any samples are read. Create needs no decoder and converts its
 * samples directly. On bad input each of them logs an error and returns null.
 */
#include "engine/audio/audio_clip.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/core/log.h"

namespace engine {
namespace {

// libsndfile reads from memory through these callbacks.
struct MemoryFile {
    // Borrowed, so the caller's bytes must stay in place until the sound file is closed.
    std::span<const uint8_t> bytes;
    // Kept between 0 and the size by MemSeek and MemRead.
    sf_count_t position = 0;
};

sf_count_t MemLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    sf_count_t size = static_cast<sf_count_t>(m->bytes.size());
    sf_count_t base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? m->position : size);
    // A seek outside the data stops at its nearest end. With 100 bytes, -8 from the end gives 92
    // and 500 from the start gives 100.
    m->position = std::clamp<sf_count_t>(base + offset, 0, size);
    return m->position;
}

sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    sf_count_t left = static_cast<sf_count_t>(m->bytes.size()) - m->position;
    // Near the end fewer bytes than asked for are given, then 0, which tells the library the data
    // is over. left cannot be negative, so the clamp's bounds are in order.
    sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
    if (n > 0) std::memcpy(ptr, m->bytes.data() + m->position, static_cast<size_t>(n));
    m->position += n;
    return n;
}

// The table needs a writer, but Decode opens for reading only.
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

// A day of stereo audio at 48 kHz: anything claiming more is not a game sound.
constexpr sf_count_t MAX_FRAMES = 48000LL * 60 * 60 * 24;

}  // namespace

// Checks nothing itself: samples() and length() divide by these two numbers, so callers must pass
// them above zero.
AudioClip::AudioClip(std::string name_, std::vector<int16_t> pcm_, int channels_, int frequency_)
    : Object(std::move(name_)), pcm(std::move(pcm_)), channelCount(channels_), sampleRate(frequency_) {}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const uint8_t> bytes, std::string name) {
    MemoryFile mem{bytes};
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &mem);
    if (!file) {
        // With no file handle, a null argument asks the library why the last open failed.
        Log::Error("Audio clip could not be decoded: " + name + ": " + sf_strerror(nullptr));
        return nullptr;
    }
    // Problems are collected here instead of returned at once, so every path reaches sf_close.
    std::string problem;
    if (info.channels < 1 || info.channels > 2) {
        problem = "only mono and stereo sounds are supported (" + std::to_string(info.channels) + " channels)";
    } else if (info.samplerate < 1000 || info.samplerate > 384000) {
        problem = "unusable sample rate " + std::to_string(info.samplerate);
    } else if (info.frames <= 0 || info.frames > MAX_FRAMES) {
        problem = "no samples";
    }
    std::vector<int16_t> pcm;
    if (problem.empty()) {
        // The frame count of compressed formats is an estimate: read until the end.
        pcm.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
        // Counts frames, not single values: 3 stereo frames fill 6 entries.
        sf_count_t got = sf_readf_short(file, pcm.data(), info.frames);
        pcm.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0)) * static_cast<size_t>(info.channels));
        // An error after some frames were read is let pass, and the clip keeps the part that
        // decoded.
        if (sf_error(file) != SF_ERR_NO_ERROR && got <= 0) problem = sf_strerror(file);
        else if (pcm.empty()) problem = "no samples";
    }
    sf_close(file);
    if (!problem.empty()) {
        Log::Error("Audio clip could not be decoded: " + name + ": " + problem);
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(name), std::move(pcm), info.channels, info.samplerate);
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Audio clip could not be decoded: " + path.string() + ": cannot read the file");
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = path.stem().string();
    // Messages carry the full path, while the clip ends up with the bare name: "sounds/pop.ogg"
    // becomes "pop".
    auto clip = Decode(bytes, path.string());
    if (clip) clip->name = name;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::span<const float> interleaved,
                                             int channels, int frequency) {
    // The channel test comes first, so the remainder never divides by zero. An empty input passes
    // and gives a clip without samples.
    if (channels < 1 || channels > 2 || frequency <= 0 || interleaved.size() % static_cast<size_t>(channels) != 0) {
        Log::Error("Audio clip could not be created: " + name + ": bad channel count, rate or length");
        return nullptr;
    }
    std::vector<int16_t> pcm(interleaved.size());
    for (size_t i = 0; i < interleaved.size(); ++i) {
        // NaN needs its own test because clamp would let it through, and rounding it has no
        // defined result.
        float v = std::isnan(interleaved[i]) ? 0.0f : std::clamp(interleaved[i], -1.0f, 1.0f);
        // 0.5 becomes 16384 and -1 becomes -32767, so both signs have the same range and -32768 is
        // not used.
        pcm[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
    }
    return std::make_shared<AudioClip>(std::move(name), std::move(pcm), channels, frequency);
}

}  // namespace engine
