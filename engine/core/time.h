// Game time. The engine reads a Clock once at the start of each frame; the frame's
// delta is that reading minus the previous one, capped at maximumDeltaTime so a stall
// does not turn into a burst of physics steps. Game (scaled) time advances by the delta
// times timeScale; unscaled time by the delta alone; realtimeSinceStartup is the clock
// itself (uncapped). Physics steps run at fixedDeltaTime of game time (default 0.02 s):
// zero or more per frame. Inside FixedUpdate, deltaTime() reads fixedDeltaTime.
// Tests install a ManualClock and advance it between frames, so every run is the same.
// Main thread only. Depends on the standard library.
#pragma once

#include <memory>

namespace engine {

// Seconds since an arbitrary origin, never decreasing.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() = 0;
};

// The process's monotonic clock.
class SteadyClock final : public Clock {
public:
    double Now() override;
};

// A clock that moves only when told to.
class ManualClock final : public Clock {
public:
    double Now() override { return now; }
    void Advance(double seconds) { now += seconds; }
    void Set(double seconds) { now = seconds; }

private:
    double now = 0.0;
};

class Time {
public:
    static float deltaTime();             // game seconds of this frame (fixedDeltaTime in FixedUpdate)
    static float unscaledDeltaTime();     // real seconds of this frame (capped)
    static float smoothDeltaTime();       // deltaTime averaged over recent frames
    static float time();                  // game seconds since start (at the start of this frame)
    static float unscaledTime();          // unscaled seconds since start (capped sum)
    static double timeAsDouble();
    static float realtimeSinceStartup();  // clock seconds since the engine started
    static float fixedTime();             // game time of the current or last physics step
    static int frameCount();              // frames begun: 0 before the first, 1 during it

    static float timeScale();
    static void SetTimeScale(float scale);  // negative values become 0
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);  // values <= 0 are refused
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static bool inFixedTimeStep();

    // Installs the clock the engine reads (a SteadyClock by default). The returned
    // pointer stays valid until the next SetClock or Reset.
    static Clock* SetClock(std::unique_ptr<Clock> clock);
    template <class C>
    static C& UseClock() { return *static_cast<C*>(SetClock(std::make_unique<C>())); }
    static Clock& clock();

    // Engine use: begins a frame, returns the number of physics steps it needs.
    static int BeginFrame();
    static void BeginFixedStep();
    static void EndFixedStep();
    // Back to the start: zero times, scale 1, fixed step 0.02, a fresh SteadyClock.
    static void Reset();

    static constexpr float DEFAULT_FIXED_DELTA_TIME = 0.02f;
    static constexpr float DEFAULT_MAXIMUM_DELTA_TIME = 1.0f / 3.0f;
};

}  // namespace engine
