/*
 * Owns the OpenAL device and context, the pool of voices and the cache of uploaded clips that
 * audio sources draw on. Each update sets the listener, starts scheduled sources that are due,
 * brings voices in line with their sources and then frees buffers whose clips are gone. The
 * loopback device instead advances its clock in RenderLoopback, which splits a block at scheduled
 * starts. Sources are held as plain pointers, so each must untrack itself before it dies. Without
 * a context the voice and buffer calls return 0 or do nothing.
 */
#include "engine/audio/audio_system.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/audio_clock.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

AudioSystem*& CurrentSystem() {
    static AudioSystem* current = nullptr;
    return current;
}

ALCdevice* Dev(void* d) { return static_cast<ALCdevice*>(d); }
ALCcontext* Ctx(void* c) { return static_cast<ALCcontext*>(c); }

}  // namespace

AudioSystem::AudioSystem(AudioSystemOptions options) : openedAt(std::chrono::steady_clock::now()) {
    // The newest system becomes current even when it ends up without a device; its clock then
    // reads 0.
    CurrentSystem() = this;
    // The engine's audio clock reads whichever system is current.
    AudioClock::SetProvider([] { return AudioSystem::CurrentDspTime(); });
    if (options.device == AudioSystemOptions::Device::None) return;

    std::vector<ALCint> attrs;
    if (options.device == AudioSystemOptions::Device::Loopback) {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            Log::Error("Audio: the loopback device is not available; running without sound");
            return;
        }
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        renderSamples = reinterpret_cast<void*>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        device = open ? open(nullptr) : nullptr;
        if (!device || !renderSamples) {
            Log::Error("Audio: could not open the loopback device; running without sound");
            device = nullptr;
            return;
        }
        loopback = true;
        rate = options.loopbackRate;
        // Stereo floats at a fixed rate, and no limiter, so that rendered levels are linear.
        attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                 ALC_FREQUENCY, rate, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, ALC_HRTF_SOFT, ALC_FALSE, 0};
    } else {
        device = alcOpenDevice(nullptr);
        if (!device) {
            Log::Warning("Audio: no output device could be opened; running without sound");
            return;
        }
    }
    context = alcCreateContext(Dev(device), attrs.empty() ? nullptr : attrs.data());
    if (!context || !alcMakeContextCurrent(Ctx(context))) {
        Log::Error("Audio: could not create an OpenAL context; running without sound");
        // The context has to be destroyed before its device is closed. Clearing both pointers
        // makes hasDevice() false, which the sources check before playing.
        if (context) alcDestroyContext(Ctx(context));
        alcCloseDevice(Dev(device));
        context = nullptr;
        device = nullptr;
        loopback = false;
        return;
    }
    if (!loopback) {
        ALCint frequency = 0;
        alcGetIntegerv(Dev(device), ALC_FREQUENCY, 1, &frequency);
        rate = frequency > 0 ? frequency : 44100;
        // With this extension dspTime follows the device's own clock; without it, dspTime falls
        // back to the time elapsed since openedAt.
        if (alcIsExtensionPresent(Dev(device), "ALC_SOFT_device_clock")) {
            getInteger64 = reinterpret_cast<void*>(alcGetProcAddress(Dev(device), "alcGetInteger64vSOFT"));
            deviceClock = getInteger64 != nullptr;
        }
    }
    // Roll-off as ref / clamp(distance, ref, max): the logarithmic curve with a floor.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alDopplerFactor(0.0f);
    // Taken again here so that the fallback clock does not count the time spent opening the
    // device.
    openedAt = std::chrono::steady_clock::now();
}

AudioSystem::~AudioSystem() {
    Shutdown();
}

AudioSystem* AudioSystem::Current() { return CurrentSystem(); }

double AudioSystem::CurrentDspTime() {
    AudioSystem* s = Current();
    return s ? s->dspTime() : 0.0;
}

double AudioSystem::dspTime() const {
    if (!context) return 0.0;
    // Counting frames makes the clock exact: 24000 frames at a rate of 48000 is 0.5 s, however
    // long rendering took.
    if (loopback) return static_cast<double>(framesRendered) / rate;
    if (deviceClock) {
        ALCint64SOFT ns = 0;
        reinterpret_cast<LPALCGETINTEGER64VSOFT>(getInteger64)(Dev(device), ALC_DEVICE_CLOCK_SOFT, 1, &ns);
        return static_cast<double>(ns) * 1e-9;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - openedAt).count();
}

std::vector<float> AudioSystem::RenderLoopback(int frames) {
    std::vector<float> out;
    if (!loopback || !context || frames <= 0) return out;
    out.resize(static_cast<size_t>(frames) * 2);
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderSamples);
    int done = 0;
    while (done < frames) {
        // Starts whatever is due at or before the current frame and clears its schedule. Any time
        // left is therefore in a later frame, so each chunk below has at least one frame and the
        // loop always advances.
        StartDueScheduled(false);
        // Render up to the next scheduled start inside this block, so it begins on its frame.
        int64_t end = framesRendered + (frames - done);
        for (AudioSource* s : sources) {
            if (s->runtime.scheduledAt < 0) continue;
            int64_t at = FrameOf(s->runtime.scheduledAt);
            // Takes the earliest start inside the block. At a rate of 48000, a first block of 1000
            // frames with a start at 0.01 s is rendered as 480 frames and then 520.
            if (at > framesRendered && at < end) end = at;
        }
        int chunk = static_cast<int>(end - framesRendered);
        render(Dev(device), out.data() + static_cast<size_t>(done) * 2, chunk);
        done += chunk;
        framesRendered += chunk;
    }
    // A start that falls exactly on the block's end is begun now, so it sounds from the first
    // frame of the next block.
    StartDueScheduled(false);
    return out;
}

void AudioSystem::AudioUpdate() {
    if (!context) return;
    UpdateListener();
    StartDueScheduled(true);
    SyncSources();
    // Comes after SyncSources, which drops the clip references of finished one-shots, so their
    // buffers can be freed in the same update.
    SweepBuffers();
}

void AudioSystem::Shutdown() {
    // The destructor calls Shutdown as well, so a second run must do nothing.
    if (shutDown) return;
    shutDown = true;
    if (context) {
        // The al* calls below act on the current context, so this system's own must be current
        // before its voices and buffers are deleted.
        alcMakeContextCurrent(Ctx(context));
        for (AudioSource* s : sources) {
            if (s->runtime.mainVoice) {
                alSourceStop(s->runtime.mainVoice);
                alDeleteSources(1, &s->runtime.mainVoice);
            }
            for (auto& o : s->runtime.oneShots) {
                alSourceStop(o.voice);
                alDeleteSources(1, &o.voice);
            }
            s->DropVoices();
        }
        if (!freeVoices.empty()) alDeleteSources(static_cast<ALsizei>(freeVoices.size()), freeVoices.data());
        // Buffers go after all voices, because OpenAL will not delete a buffer that is still
        // attached to a source.
        for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(Ctx(context));
        alcCloseDevice(Dev(device));
    } else {
        for (AudioSource* s : sources) s->DropVoices();
    }
    sources.clear();
    freeVoices.clear();
    buffers.clear();
    context = nullptr;
    device = nullptr;
    // A system made later may have taken over as current; its registration and clock provider are
    // then left in place.
    if (CurrentSystem() == this) {
        CurrentSystem() = nullptr;
        AudioClock::SetProvider({});
    }
}

unsigned AudioSystem::AcquireVoice() {
    if (!context) return 0;
    if (!freeVoices.empty()) {
        // A reused voice still carries its former gain, pitch and looping, so callers must set
        // these before playing it.
        unsigned v = freeVoices.back();
        freeVoices.pop_back();
        return v;
    }
    // Clears any earlier error, so that the check below reports only on alGenSources.
    alGetError();
    ALuint v = 0;
    alGenSources(1, &v);
    if (alGetError() != AL_NO_ERROR) {
        Log::Warning("Audio: out of voices; a sound was skipped");
        return 0;
    }
    return v;
}

void AudioSystem::ReleaseVoice(unsigned voice) {
    if (!voice || !context) return;
    alSourceStop(voice);
    // Detaching the buffer lets SweepBuffers delete it later; the voice must be stopped first for
    // OpenAL to accept this.
    alSourcei(voice, AL_BUFFER, 0);
    freeVoices.push_back(voice);
}

unsigned AudioSystem::BufferFor(const std::shared_ptr<AudioClip>& clip) {
    if (!clip || !context) return 0;
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) {
        // The cache is keyed by address and holds clips weakly. An expired entry locks to null and
        // so never matches, which keeps a new clip at an old address from playing the old sound.
        if (it->second.clip.lock() == clip) return it->second.buffer;
        alDeleteBuffers(1, &it->second.buffer);  // the address was reused by a new clip
        buffers.erase(it);
    }
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    const auto& pcm = clip->data();
    alBufferData(b, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip->frequency());
    if (alGetError() != AL_NO_ERROR) {
        Log::Error("Audio: could not upload clip " + clip->name);
        alDeleteBuffers(1, &b);
        return 0;
    }
    buffers[clip.get()] = {clip, b};
    return b;
}

void AudioSystem::Track(AudioSource* source) {
    if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
}

void AudioSystem::Untrack(AudioSource* source) { std::erase(sources, source); }

int64_t AudioSystem::FrameOf(double time) const {
    // Rounds up to a whole frame: at 48000, 0.5 s is frame 24000 and 0.50001 s is frame 24001. The
    // small subtraction stops a product that lands a hair above a whole number from slipping one
    // frame.
    return static_cast<int64_t>(std::ceil(time * rate - 1e-9));
}

void AudioSystem::StartDueScheduled(bool compensateLateness) {
    double now = dspTime();
    for (AudioSource* s : sources) {
        if (s->runtime.scheduledAt < 0) continue;
        // The loopback clock counts frames: compare frames so rounding cannot skip a start.
        bool due = loopback ? FrameOf(s->runtime.scheduledAt) <= framesRendered : now >= s->runtime.scheduledAt;
        if (!due) continue;
        // A start set for 10.0 s and noticed at 10.016 s begins 16 ms into the clip, which keeps
        // it in step with the clock. RenderLoopback passes false because it already stops on the
        // exact frame.
        double late = compensateLateness ? now - s->runtime.scheduledAt : 0.0;
        // Cleared before starting, so a start that fails is not tried again. StartMain does not
        // change `sources` here, since a tracked source already has its system.
        s->runtime.scheduledAt = -1.0;
        s->StartMain(late);
    }
}

void AudioSystem::UpdateListener() {
    alListenerf(AL_GAIN, AudioListener::volume());
    AudioListener* l = AudioListener::Active();
    Transform* t = l ? l->transform() : nullptr;
    // Without an active listener the last pose stays in force; the master volume above is applied
    // either way.
    if (!t) return;
    // OpenAL is right-handed: flip z to keep left and right where they are.
    Vector3 p = t->position(), f = t->forward(), u = t->up();
    alListener3f(AL_POSITION, p.x, p.y, -p.z);
    ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void AudioSystem::SyncSources() {
    // Snapshot: releasing voices never changes the list, but be safe against reentry.
    std::vector<AudioSource*> snapshot = sources;
    for (AudioSource* s : snapshot) {
        for (auto it = s->runtime.oneShots.begin(); it != s->runtime.oneShots.end();) {
            ALint state = AL_STOPPED;
            alGetSourcei(it->voice, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) {
                ReleaseVoice(it->voice);
                // Erasing the entry also drops its clip reference, so it happens only once the
                // voice has been released from the buffer.
                it = s->runtime.oneShots.erase(it);
            } else {
                ++it;
            }
        }
        // The main voice is refreshed even when stopped, and is not returned to the pool. Its clip
        // may be null after a failed upload, which ApplySettings treats as not positional.
        if (s->runtime.mainVoice) s->ApplySettings(s->runtime.mainVoice, s->mute ? 0.0f : s->volume, s->runtime.mainClip.get());
        for (auto& o : s->runtime.oneShots) {
            // One-shots keep their gain; only the position follows the object.
            ALfloat gain = 0;
            // The starting gain is not stored in OneShot, so it is read back from the voice and
            // passed through unchanged. Later changes to volume or mute therefore do not reach a
            // one-shot, while pitch does.
            alGetSourcef(o.voice, AL_GAIN, &gain);
            s->ApplySettings(o.voice, gain, o.clip.get());
        }
    }
}

void AudioSystem::SweepBuffers() {
    for (auto it = buffers.begin(); it != buffers.end();) {
        // Sources hold a strong reference to the clip on each voice, so an expired clip means that
        // no voice of theirs still uses the buffer.
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            it = buffers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
