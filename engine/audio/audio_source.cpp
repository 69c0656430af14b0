/*
 * Turns playback requests into OpenAL voices borrowed from the AudioSystem. A source binds to the
 * current system when it first needs one and has itself tracked, so that the system's update can
 * start scheduled clips, refresh settings and reclaim finished one-shots. The main voice is
 * acquired once and reused for later starts, while a one-shot takes a voice of its own. The
 * playing state sits in `runtime`, whose clip references also keep the matching OpenAL buffers
 * from being swept.
 */
#include "engine/audio/audio_source.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {

AudioSource::~AudioSource() { ReleaseVoices(); }

float AudioSource::RolloffGain(float distance) const {
    if (!IsPositional()) return 1.0f;
    // The floor avoids dividing by zero, and far >= ref is what std::clamp requires. With
    // minDistance 2 and maxDistance 10, distance 1 gives 1.0, distance 4 gives 0.5 and distance 50
    // gives 0.2.
    float ref = std::max(minDistance, 1e-4f);
    float far = std::max(maxDistance, ref);
    return ref / std::clamp(distance, ref, far);
}

void AudioSource::ApplySettings(unsigned voice, float gain, const AudioClip* playing) {
    alSourcef(voice, AL_GAIN, std::max(gain, 0.0f));
    alSourcef(voice, AL_PITCH, std::max(pitch, 0.0f));
    // OpenAL places only mono buffers in space, so a stereo clip takes the other branch whatever
    // its spatialBlend.
    bool positional = IsPositional() && playing && playing->channels() == 1;
    if (positional && transform()) {
        Vector3 p = transform()->position();
        alSourcei(voice, AL_SOURCE_RELATIVE, AL_FALSE);
        // z is negated to match the listener pose set in AudioSystem::UpdateListener; both must
        // flip together or front and back would swap.
        alSource3f(voice, AL_POSITION, p.x, p.y, -p.z);
        float ref = std::max(minDistance, 1e-4f);
        alSourcef(voice, AL_REFERENCE_DISTANCE, ref);
        alSourcef(voice, AL_MAX_DISTANCE, std::max(maxDistance, ref));
        alSourcef(voice, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
        // Heard alike everywhere: at the listener, with no roll-off.
        alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(voice, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(voice, AL_ROLLOFF_FACTOR, 0.0f);
    }
}

void AudioSource::StartMain(double offsetSeconds) {
    AudioSystem* s = runtime.system ? runtime.system : AudioSystem::Current();
    if (!s || !s->hasDevice() || !clip) return;
    if (!runtime.system) {
        runtime.system = s;
        s->Track(this);
    }
    if (!runtime.mainVoice) runtime.mainVoice = s->AcquireVoice();
    if (!runtime.mainVoice) return;
    // OpenAL refuses a new AL_BUFFER on a playing or paused source, so the voice is stopped first.
    // If the upload then fails, the voice stays silent.
    alSourceStop(runtime.mainVoice);
    unsigned buffer = s->BufferFor(clip);
    if (!buffer) return;
    runtime.mainClip = clip;
    alSourcei(runtime.mainVoice, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(runtime.mainVoice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    ApplySettings(runtime.mainVoice, mute ? 0.0f : volume, clip.get());
    if (offsetSeconds > 0.0) {
        double length = clip->length();
        // A start 2.5 s late on a 1 s clip begins at 0.5 s when looping and is skipped otherwise.
        if (loop) offsetSeconds = std::fmod(offsetSeconds, length);
        else if (offsetSeconds >= length) return;  // started so late that it is already over
        // An offset set on a stopped voice is applied by the next alSourcePlay, so it must come
        // after the buffer and before the play call.
        alSourcef(runtime.mainVoice, AL_SEC_OFFSET, static_cast<ALfloat>(offsetSeconds));
    }
    alSourcePlay(runtime.mainVoice);
}

bool AudioSource::CanPlay() const {
    if (isActiveAndEnabled()) return true;
    Log::Warning("Cannot play a disabled audio source: " + (gameObject() ? gameObject()->name : std::string("?")));
    return false;
}

void AudioSource::Play() {
    // Drops a pending scheduled start, which would otherwise restart the clip later.
    runtime.scheduledAt = -1.0;
    if (CanPlay()) StartMain(0.0);
}

void AudioSource::PlayScheduled(double time) {
    AudioSystem* s = runtime.system ? runtime.system : AudioSystem::Current();
    // CanPlay comes last so that its warning is logged only when nothing else prevents playing.
    if (!s || !s->hasDevice() || !clip || !CanPlay()) return;
    if (!runtime.system) {
        runtime.system = s;
        s->Track(this);
    }
    // The current sound ends now, not at `time`; until then the source is silent although
    // isPlaying() is true.
    if (runtime.mainVoice) alSourceStop(runtime.mainVoice);
    if (time <= s->dspTime()) {
        runtime.scheduledAt = -1.0;
        StartMain(0.0);
    } else {
        runtime.scheduledAt = time;
    }
}

void AudioSource::Stop() {
    runtime.scheduledAt = -1.0;
    if (runtime.mainVoice && runtime.system) alSourceStop(runtime.mainVoice);
}

void AudioSource::Pause() {
    if (runtime.mainVoice && runtime.system) alSourcePause(runtime.mainVoice);
}

void AudioSource::UnPause() {
    if (!runtime.mainVoice || !runtime.system) return;
    ALint state = AL_STOPPED;
    alGetSourcei(runtime.mainVoice, AL_SOURCE_STATE, &state);
    // Playing a voice that is already playing would restart it from the beginning, and a stopped
    // one would sound again, so only a paused voice is resumed.
    if (state == AL_PAUSED) alSourcePlay(runtime.mainVoice);
}

bool AudioSource::isPlaying() const {
    if (runtime.scheduledAt >= 0) return true;
    if (!runtime.mainVoice || !runtime.system) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(runtime.mainVoice, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShotClip, float volumeScale) {
    AudioSystem* s = runtime.system ? runtime.system : AudioSystem::Current();
    if (!s || !s->hasDevice() || !oneShotClip || !CanPlay()) return;
    if (!runtime.system) {
        runtime.system = s;
        s->Track(this);
    }
    // The buffer is fetched before a voice is taken, so a failed upload has no voice to give back.
    unsigned buffer = s->BufferFor(oneShotClip);
    if (!buffer) return;
    unsigned voice = s->AcquireVoice();
    if (!voice) return;
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(voice, AL_LOOPING, AL_FALSE);
    ApplySettings(voice, mute ? 0.0f : volume * volumeScale, oneShotClip.get());
    alSourcePlay(voice);
    runtime.oneShots.push_back({voice, std::move(oneShotClip)});
}

int AudioSource::oneShotsPlaying() const {
    if (!runtime.system) return 0;
    int n = 0;
    for (const auto& o : runtime.oneShots) {
        ALint state = AL_STOPPED;
        alGetSourcei(o.voice, AL_SOURCE_STATE, &state);
        n += state == AL_PLAYING;
    }
    return n;
}

double AudioSource::time() const {
    if (!runtime.mainVoice || !runtime.system) return 0.0;
    ALfloat seconds = 0;
    alGetSourcef(runtime.mainVoice, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void AudioSource::SetTime(double seconds) {
    if (runtime.mainVoice && runtime.system && runtime.mainClip) {
        // The cap stays just short of the end, because OpenAL rejects an offset beyond it: on a 2
        // s clip, 5 becomes 1.999999.
        double clamped = std::clamp(seconds, 0.0, std::max(0.0, runtime.mainClip->length() - 1e-6));
        alSourcef(runtime.mainVoice, AL_SEC_OFFSET, static_cast<ALfloat>(clamped));
    }
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    // A disabled source falls silent, one-shots included.
    runtime.scheduledAt = -1.0;
    if (!runtime.system) return;
    if (runtime.mainVoice) alSourceStop(runtime.mainVoice);
    // Voices are only stopped here; SyncSources reclaims the one-shots, and the main voice stays
    // for the next start.
    for (auto& o : runtime.oneShots) alSourceStop(o.voice);
}

void AudioSource::OnDestroy() { ReleaseVoices(); }

void AudioSource::ReleaseVoices() {
    // Runs from both OnDestroy and the destructor; the second call ends here because DropVoices
    // cleared the system pointer.
    if (!runtime.system) return;
    if (runtime.mainVoice) runtime.system->ReleaseVoice(runtime.mainVoice);
    for (auto& o : runtime.oneShots) runtime.system->ReleaseVoice(o.voice);
    // Must come before DropVoices, which forgets the system; otherwise the system would keep a
    // dangling pointer to this source.
    runtime.system->Untrack(this);
    DropVoices();
}

void AudioSource::DropVoices() {
    runtime.system = nullptr;
    runtime.mainVoice = 0;
    runtime.mainClip.reset();
    runtime.oneShots.clear();
    runtime.scheduledAt = -1.0;
}

}  // namespace engine
