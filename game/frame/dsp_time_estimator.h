// DspTimeEstimator: a smooth reading of the audio clock. The audio clock advances in
// whole buffers; between its steps the estimate advances by unscaled frame time, so
// effects synchronised to music move smoothly. Depends on the engine's audio clock,
// time and Singleton.
#pragma once

#include "game/frame/singleton.h"

namespace game {

class DspTimeEstimator : public Singleton<DspTimeEstimator> {
public:
    // The larger of the estimate and the audio clock's current time, in seconds.
    double DspTime() const;
    void Update() override;

    double prevDspTime = 0.0;
    double estimatedDspTime = 0.0;
};

}  // namespace game
