// Frame pacing. See frame_pacer.h.
#include "engine/core/frame_pacer.h"

#include <chrono>
#include <thread>

namespace engine {

void ThreadSleeper::SleepFor(double seconds) {
    if (seconds <= 0) return;
    // sleep_until on the steady clock: a wall-clock change cannot stretch the wait.
    auto until = std::chrono::steady_clock::now() +
                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    std::this_thread::sleep_until(until);
}

void FramePacer::SetDisplayTiming(const DisplayTiming& timing) {
    if (timing.refreshRate == display.refreshRate && timing.vsyncRequested == display.vsyncRequested) return;
    display = timing;
    vsyncHolds = true;
    sampled = 0;
    heldFrames = 0;
}

double FramePacer::RefreshPeriod() const {
    return 1.0 / (display.refreshRate > 0 ? display.refreshRate : DEFAULT_REFRESH_RATE);
}

double FramePacer::PacedPeriod() const {
    if (!enabled || cap < 0) return 0;
    double refresh = RefreshPeriod();
    double period = cap > 0 ? 1.0 / cap : refresh;
    // A display that holds every frame to its refresh already paces anything as fast.
    if (vsyncEffective() && period <= refresh * 1.001) return 0;
    return period;
}

void FramePacer::Measure(double busy) {
    if (!display.vsyncRequested) return;
    ++sampled;
    if (busy >= VSYNC_BUSY_SHARE * RefreshPeriod()) ++heldFrames;
    if (sampled < VSYNC_SAMPLE_FRAMES) return;
    vsyncHolds = heldFrames * 2 >= sampled;
    sampled = 0;
    heldFrames = 0;
}

void FramePacer::EndFrame(Clock& clock, FrameSleeper& sleeper) {
    if (!enabled) {
        started = false;
        return;
    }
    double now = clock.Now();
    if (!started) {
        // The first frame paced has no known start: it only sets the rhythm.
        started = true;
        frameStart = now;
        deadline = now;
        return;
    }
    // The frame's own work, the swap included and the last sleep not.
    Measure(now - frameStart);
    double period = PacedPeriod();
    if (period <= 0) {
        frameStart = now;
        deadline = now;
        return;
    }
    double target = deadline + period;
    if (now > target + period) {
        // More than a frame behind (a stall, a slow load): start a new rhythm rather
        // than rushing frames out to catch up.
        deadline = now;
    } else {
        if (now < target) sleeper.SleepFor(target - now);
        deadline = target;
    }
    frameStart = clock.Now();
}

}  // namespace engine
