/*
 * Keeps a process-wide list of enabled listeners, newest last, and one master volume;
 * AudioSystem::UpdateListener reads both to set OpenAL's listener pose and gain.
 */
#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

std::vector<AudioListener*>& Enabled() {
    static std::vector<AudioListener*> list;
    return list;
}

float& MasterVolume() {
    static float v = 1.0f;
    return v;
}

}  // namespace

AudioListener::~AudioListener() { std::erase(Enabled(), this); }

void AudioListener::OnEnable() {
    // Removing first keeps one entry per listener, and enabling again moves it to the end, where
    // Active() looks.
    std::erase(Enabled(), this);
    Enabled().push_back(this);
}

void AudioListener::OnDisable() { std::erase(Enabled(), this); }

AudioListener* AudioListener::Active() { return Enabled().empty() ? nullptr : Enabled().back(); }

float AudioListener::volume() { return MasterVolume(); }

// NaN would pass through std::clamp unchanged, so it is turned into silence first.
void AudioListener::SetVolume(float value) { MasterVolume() = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

}  // namespace engine
