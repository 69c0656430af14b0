// Frame time bookkeeping over an injectable clock.
#include "engine/core/time.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace engine {

namespace {
// Turns clock readings into frame deltas, running totals and a number of physics steps. All of it
// lives in one state object, created on first use and shared by the static methods. BeginFrame
// reads the clock once and returns the step count; the caller then wraps each step in
// BeginFixedStep and EndFixedStep, between which the delta and game time getters answer with
// fixed-step values.
struct TimeState {
    std::unique_ptr<Clock> clock = std::make_unique<SteadyClock>();
    double start = 0.0;
    double last = 0.0;
    float delta = 0.0f;
    float unscaledDelta = 0.0f;
    float smoothDelta = 0.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    // Game time not yet spent on physics steps, carried from frame to frame.
    double accumulator = 0.0;
    int frame = 0;
    float scale = 1.0f;
    float fixedDelta = Time::DEFAULT_FIXED_DELTA_TIME;
    float maxDelta = Time::DEFAULT_MAXIMUM_DELTA_TIME;
    bool inFixed = false;
    TimeState() { start = last = clock->Now(); }
};
TimeState& S() {
    static TimeState s;
    return s;
}
}  // namespace

double SteadyClock::Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

float Time::deltaTime() { return S().inFixed ? S().fixedDelta : S().delta; }
float Time::unscaledDeltaTime() { return S().inFixed ? S().fixedDelta : S().unscaledDelta; }
float Time::smoothDeltaTime() { return S().smoothDelta; }
float Time::time() { return static_cast<float>(S().inFixed ? S().fixedTime : S().time); }
double Time::timeAsDouble() { return S().inFixed ? S().fixedTime : S().time; }
float Time::unscaledTime() { return static_cast<float>(S().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(S().clock->Now() - S().start); }
float Time::fixedTime() { return static_cast<float>(S().fixedTime); }
int Time::frameCount() { return S().frame; }
float Time::timeScale() { return S().scale; }
// A scale of -2 becomes 0, while NaN or infinity falls back to 1, so neither can spoil the running
// totals.
void Time::SetTimeScale(float scale) { S().scale = std::isfinite(scale) ? std::max(0.0f, scale) : 1.0f; }
float Time::fixedDeltaTime() { return S().fixedDelta; }
void Time::SetFixedDeltaTime(float seconds) {
    if (seconds > 0.0f && std::isfinite(seconds)) S().fixedDelta = seconds;
}
float Time::maximumDeltaTime() { return S().maxDelta; }
void Time::SetMaximumDeltaTime(float seconds) {
    if (seconds > 0.0f && std::isfinite(seconds)) S().maxDelta = seconds;
}
bool Time::inFixedTimeStep() { return S().inFixed; }

Clock* Time::SetClock(std::unique_ptr<Clock> clock) {
    TimeState& s = S();
    s.clock = clock ? std::move(clock) : std::make_unique<SteadyClock>();
    double now = s.clock->Now();
    // Keep realtimeSinceStartup continuous across the switch.
    double since = s.last - s.start;
    // The next delta is measured from the new clock's own reading, so the gap between the two
    // origins does not appear as elapsed time.
    s.last = now;
    // With start 100, last 130 and a new clock reading 0, start becomes -30 and the elapsed time
    // still reads 30.
    s.start = now - since;
    return s.clock.get();
}

Clock& Time::clock() { return *S().clock; }

int Time::BeginFrame() {
    TimeState& s = S();
    double now = s.clock->Now();
    double raw = std::max(0.0, now - s.last);
    s.last = now;
    // A stall of 2 s under a cap of 1/3 s counts as 1/3 s, about 16 steps of 0.02 at scale 1
    // instead of 100.
    float capped = static_cast<float>(std::min<double>(raw, s.maxDelta));
    s.unscaledDelta = capped;
    s.delta = capped * s.scale;
    // Moves a fifth of the way to the new delta: from 0.010 with a delta of 0.020 it becomes
    // 0.012. The first frame has no average yet and takes its delta as is.
    s.smoothDelta = s.frame == 0 ? s.delta : s.smoothDelta + (s.delta - s.smoothDelta) * 0.2f;
    s.time += s.delta;
    s.unscaledTime += capped;
    ++s.frame;
    // A delta of 0.05 with a step of 0.02 gives two steps and leaves about 0.01 for the next
    // frame. At scale 0 nothing is added.
    s.accumulator += s.delta;
    int steps = 0;
    // A small tolerance keeps 0.02 + 0.02 + ... from losing a step to rounding.
    while (s.accumulator + 1e-7 >= s.fixedDelta) {
        s.accumulator -= s.fixedDelta;
        ++steps;
    }
    // The tolerance can allow a step slightly early and leave a tiny negative rest.
    if (s.accumulator < 0) s.accumulator = 0;
    return steps;
}

void Time::BeginFixedStep() {
    // Time advances before the step runs, so the first step already sees one full fixed delta.
    S().fixedTime += S().fixedDelta;
    S().inFixed = true;
}

void Time::EndFixedStep() { S().inFixed = false; }

void Time::Reset() {
    TimeState& s = S();
    s.clock = std::make_unique<SteadyClock>();
    s.start = s.last = s.clock->Now();
    s.delta = s.unscaledDelta = s.smoothDelta = 0.0f;
    s.time = s.unscaledTime = s.fixedTime = s.accumulator = 0.0;
    s.frame = 0;
    s.scale = 1.0f;
    s.fixedDelta = DEFAULT_FIXED_DELTA_TIME;
    s.maxDelta = DEFAULT_MAXIMUM_DELTA_TIME;
    s.inFixed = false;
}

}  // namespace engine
