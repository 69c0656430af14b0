// A sound asset: decoded 16-bit PCM samples, mono or stereo, at the file's own rate.
// Decoding (WAV, OGG/Vorbis, FLAC through libsndfile) happens once, on load; a file that
// does not decode logs an error and gives no clip, so the sound is simply absent. Mono
// clips are heard in 3D; stereo clips always play unpositioned. The OpenAL buffer is made
// by the audio system when the clip is first played. Depends on the core object model.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class AudioClip final : public Object {
public:
    // Decodes a sound file; nullptr (and an error in the log) when it cannot be decoded.
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file);
    // Decodes an encoded sound held in memory; `name` is used in messages.
    static std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, std::string name);
    // A clip from interleaved samples in -1..1 (values outside are clipped).
    static std::shared_ptr<AudioClip> Create(std::string name, std::span<const float> interleaved,
                                             int channels, int frequency);

    int channels() const { return channelCount; }
    int frequency() const { return sampleRate; }
    // Sample frames per channel.
    int64_t samples() const { return static_cast<int64_t>(pcm.size()) / channelCount; }
    // Seconds.
    double length() const { return static_cast<double>(samples()) / sampleRate; }
    const std::vector<int16_t>& data() const { return pcm; }

    AudioClip(std::string name, std::vector<int16_t> pcm, int channels, int frequency);

private:
    std::vector<int16_t> pcm;  // interleaved
    int channelCount = 1;
    int sampleRate = 44100;
};

}  // namespace engine
