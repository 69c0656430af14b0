// DspTimeEstimator: fills in between audio clock steps.
#include "game/frame/dsp_time_estimator.h"

#include <algorithm>

#include "engine/core/audio_clock.h"
#include "engine/core/time.h"

namespace game {

// Taking the larger value keeps a caller that runs before this frame's Update from reading a time
// behind the audio clock.
double DspTimeEstimator::DspTime() const { return std::max(estimatedDspTime, engine::AudioClock::DspTime()); }

void DspTimeEstimator::Update() {
    double now = engine::AudioClock::DspTime();
    // A changed reading means a new buffer, so the estimate drops its accumulated frame time and
    // restarts from the clock.
    if (now != prevDspTime) {
        estimatedDspTime = now;
        prevDspTime = now;
    } else {
        estimatedDspTime += engine::Time::unscaledDeltaTime();
    }
}

}  // namespace game
