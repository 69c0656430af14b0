// The landing dip: after a landing the camera sinks by BobAmount over BobDuration
// seconds and comes back up over as long again, advancing with the physics steps.
// Plain data owned by the first-person controller, which hosts the routine.
// Depends on the engine's routines and time.
#pragma once

#include "engine/core/routine.h"

namespace game {

class LerpControlledBob {
public:
    float BobDuration = 0.15f;
    float BobAmount = 0.1f;
    float m_Offset = 0;

    float Offset() const { return m_Offset; }
    // The dip, as a routine for a host component to run.
    engine::Routine DoBobCycle();
};

}  // namespace game
