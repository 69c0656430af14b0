// The sound layer of the engine: an EngineSystem that owns the OpenAL device and context,
// keeps every AudioSource's voices in step with its object once per frame (AudioUpdate),
// and provides the audio clock, dspTime: seconds of audio the device has rendered, which
// it installs as the engine's AudioClock while it is the current system.
// Device kinds: the default output (with ALSOFT_DRIVERS=null, OpenAL Soft's null output,
// which consumes audio in real time); a loopback device that renders only when asked,
// exactly and deterministically (tests, offline rendering); or none (silence, clock at 0).
// When no output device can be opened the game goes on without sound.
// Depends on the core object model, OpenAL and libsndfile (through AudioClip).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"

namespace engine {

class AudioSource;

struct AudioSystemOptions {
    enum class Device { Default, Loopback, None };
    Device device = Device::Default;
    int loopbackRate = 48000;  // frames per second of the loopback device
};

class AudioSystem final : public EngineSystem {
public:
    explicit AudioSystem(AudioSystemOptions options = {});
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The system alive now (the last one made), or nullptr.
    static AudioSystem* Current();
    // The audio clock of the current system in seconds; 0 without one.
    static double CurrentDspTime();

    bool hasDevice() const { return context != nullptr; }
    bool isLoopback() const { return loopback; }
    // Seconds of audio rendered since the device opened.
    double dspTime() const;
    int outputRate() const { return rate; }

    // Loopback only: renders `frames` stereo frames (interleaved floats, left then right)
    // and advances the clock by frames / outputRate(). Scheduled sources start on their
    // exact frame. Returns an empty vector for other devices.
    std::vector<float> RenderLoopback(int frames);

    void AudioUpdate() override;
    void Shutdown() override;

private:
    friend class AudioSource;
    unsigned AcquireVoice();
    void ReleaseVoice(unsigned voice);
    // The OpenAL buffer holding `clip`, uploaded on first use; 0 on failure.
    unsigned BufferFor(const std::shared_ptr<AudioClip>& clip);
    void Track(AudioSource* source);
    void Untrack(AudioSource* source);
    void SyncSources();
    void StartDueScheduled(bool compensateLateness);
    // The first loopback frame at or after `time` seconds.
    int64_t FrameOf(double time) const;
    void UpdateListener();
    void SweepBuffers();

    struct ClipBuffer {
        std::weak_ptr<AudioClip> clip;
        unsigned buffer = 0;
    };

    void* device = nullptr;   // ALCdevice*
    void* context = nullptr;  // ALCcontext*
    bool loopback = false;
    bool deviceClock = false;  // ALC_SOFT_device_clock available
    int rate = 0;
    int64_t framesRendered = 0;  // loopback clock
    std::chrono::steady_clock::time_point openedAt;
    void* renderSamples = nullptr;   // alcRenderSamplesSOFT
    void* getInteger64 = nullptr;    // alcGetInteger64vSOFT
    std::vector<unsigned> freeVoices;
    std::vector<AudioSource*> sources;
    std::unordered_map<const AudioClip*, ClipBuffer> buffers;
    bool shutDown = false;
};

}  // namespace engine
