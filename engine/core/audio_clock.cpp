// The installable audio clock.
#include "engine/core/audio_clock.h"

namespace engine {

namespace {
// Holds the single provider in a function-local static, created on first use, which the three
// static methods install, test and call for each reading.
AudioClock::Provider& Current() {
    static AudioClock::Provider p;
    return p;
}
}  // namespace

void AudioClock::SetProvider(Provider provider) { Current() = std::move(provider); }
bool AudioClock::HasProvider() { return static_cast<bool>(Current()); }
double AudioClock::DspTime() { return Current() ? Current()() : 0.0; }

}  // namespace engine
