// FramePacer: keeps a windowed game from drawing frames faster than the display can show
// them. When the swap does not wait for the display (vertical sync turned off, or a
// display that ignores it, such as a virtual X server), the loop would otherwise run flat
// out on a core for frames nobody sees; the pacer sleeps out the rest of each frame's
// period instead. The period is one refresh of the display (60 Hz when the display does
// not say) unless a cap is set.
// Whether vertical sync is in effect is not taken on the driver's word: a swap that is
// asked to wait but frames that still finish in a fraction of the refresh period mean it
// does not, and the pacer then paces as if it were off.
// Time comes from the Clock it is given and sleeping goes through a FrameSleeper, so tests
// drive both by hand. Depends on engine/core/time.h and the standard library only.
#pragma once

#include "engine/core/time.h"

namespace engine {

// Waits out real time for the pacer. Tests replace it with one that moves a ManualClock.
class FrameSleeper {
public:
    virtual ~FrameSleeper() = default;
    virtual void SleepFor(double seconds) = 0;
};

// Sleeps the calling thread (std::this_thread::sleep_until on the steady clock).
class ThreadSleeper final : public FrameSleeper {
public:
    void SleepFor(double seconds) override;
};

// What the display the frames are shown on says about its timing.
struct DisplayTiming {
    double refreshRate = 0;       // Hz; 0 when unknown
    bool vsyncRequested = false;  // the swap was asked to wait for the display
};

class FramePacer {
public:
    static constexpr double DEFAULT_REFRESH_RATE = 60.0;
    // Frames measured before deciding whether vertical sync is really in effect.
    static constexpr int VSYNC_SAMPLE_FRAMES = 30;
    // A frame busier than this share of the refresh period counts as one the display held.
    static constexpr double VSYNC_BUSY_SHARE = 0.5;

    // Off by default: runs that keep their own timing (headless, fixed frame counts,
    // replays, tests) never sleep. A windowed game turns it on.
    void SetEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }

    // 0: the display's refresh rate (the default); above 0: at most that many frames per
    // second, also with vertical sync when the display is faster; below 0: no cap.
    void SetFrameRateCap(double fps) { cap = fps; }
    double frameRateCap() const { return cap; }

    // Told once per frame by the layer that presents it. A change starts a new
    // measurement of whether vertical sync is in effect.
    void SetDisplayTiming(const DisplayTiming& timing);
    const DisplayTiming& displayTiming() const { return display; }

    // The display's refresh period in seconds (from DEFAULT_REFRESH_RATE when unknown).
    double RefreshPeriod() const;
    // The period frames are paced to, or 0 when they are not paced now.
    double PacedPeriod() const;
    // True when the swap was asked to wait and the measured frames show that it does.
    bool vsyncEffective() const { return display.vsyncRequested && vsyncHolds; }

    // At the end of a frame: measures how long the frame took since the last call and,
    // when pacing, sleeps until the frame's period is over. Falls back into step rather
    // than hurrying when a frame ran long.
    void EndFrame(Clock& clock, FrameSleeper& sleeper);

private:
    void Measure(double busy);

    bool enabled = false;
    double cap = 0;
    DisplayTiming display;
    bool vsyncHolds = true;  // until frames show otherwise
    int sampled = 0;
    int heldFrames = 0;
    bool started = false;
    double frameStart = 0;  // clock reading when the current frame began
    double deadline = 0;    // when the current frame's period ends
};

}  // namespace engine
