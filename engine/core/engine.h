// The engine's frame loop, and the seams platform layers plug into.
//
// THE FRAME (Engine::RunFrame), in this order and nowhere else:
//   0. Time advances (Time::BeginFrame reads the clock; frameCount goes up by one).
//   1. Input: every system's PollEvents() (platform events become input state, with
//      press and release edges); then jobs finished on worker threads hand their
//      results over on the main thread (MainThreadQueue drain); then asynchronous
//      resource loads from earlier frames complete.
//   2. Physics, zero or more steps of Time::fixedDeltaTime: for each step, FixedUpdate
//      on every active and enabled component that has had Start, then every system's
//      PhysicsStep(dt) (the physics world steps and raises its trigger and collision
//      callbacks).
//   3. Start for every active and enabled component that has not had it, then Update on
//      every active and enabled component. Both in execution order (lower
//      Component::ExecutionOrder() first; InputUtil is ordered before everything),
//      then creation order. Components created during this stage get Start and Update
//      on the next frame.
//   4. Routines resume: every routine whose wait is over, in the order started.
//   5. LateUpdate on every active and enabled component, in execution order.
//   6. End of frame: deferred destruction (OnDisable, then OnDestroy, then removal;
//      repeated while destruction adds more), then pending scene changes (unload with
//      sceneUnloaded, build the new scene, activate it, sceneLoaded).
//   7. Output: culling groups measure their spheres and raise band changes (see
//      culling_group.h); then every system's Render() (cameras, then the UI
//      canvases); then every system's AudioUpdate().
//   8. Pacing: the systems report the display's timing (GetDisplayTiming), and when
//      pacing is on (SetFramePacing) the frame sleeps out the rest of its period where
//      the display does not hold it (see frame_pacer.h). Off by default, so headless
//      runs, replays and tests run as fast as they can.
// Lifecycle around the steps: Awake and OnEnable run when a component is added to, or
// its object becomes, active in the hierarchy (at once, wherever that happens);
// OnDisable runs when it stops being so, and also stops its routines.
// Quitting (Engine::Shutdown, also run by the destructor): OnApplicationQuit on every
// component that has had Awake (active or not), then every system's Shutdown() in
// reverse order, then all scenes are destroyed (OnDisable, OnDestroy).
//
// Changing the scene while a stage iterates it is safe: each stage walks a snapshot of
// the component list and skips entries destroyed or deactivated meanwhile. Main thread
// only. Depends on the object model; knows nothing of SDL, GL, OpenAL or Bullet (their
// layers are EngineSystems).
#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/frame_pacer.h"

namespace engine {

// A platform layer's hooks into the frame. Every hook defaults to nothing.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void PollEvents() {}            // stage 1
    virtual void PhysicsStep(float dt) { (void)dt; }  // stage 2, after FixedUpdate
    virtual void Render() {}                // stage 7
    virtual void AudioUpdate() {}           // stage 7, after every Render
    virtual void Shutdown() {}              // on quit
    // Asked after PollEvents: true when the platform wants the program to end (the
    // window was closed). The engine then quits after finishing the frame.
    virtual bool QuitRequested() { return false; }
    // Asked at stage 8: the layer that presents frames fills in the display's timing and
    // returns true; every other system returns false.
    virtual bool GetDisplayTiming(DisplayTiming& out) {
        (void)out;
        return false;
    }
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine alive now, or nullptr.
    static Engine* Current();

    // Takes ownership; systems run in the order added.
    EngineSystem& AddSystem(std::unique_ptr<EngineSystem> system);
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        return static_cast<T&>(AddSystem(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    template <class T>
    T* GetSystem() const {
        for (const auto& s : systems)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // One frame (see the header paragraph).
    void RunFrame();
    // Runs frames until a quit is requested or `maxFrames` frames ran (0: no limit);
    // then shuts down. Returns the number of frames run.
    int Run(int maxFrames = 0);
    // Ends the loop after the current frame. Safe from anywhere on the main thread.
    static void RequestQuit();
    bool quitRequested() const { return quitting; }
    // Whether ending the loop ends the program on this platform. False where the
    // platform keeps the program (and its last frame) alive after the loop stops: a
    // phone, whose system decides when an app ends, or a browser page. Callers that
    // would quit offer something else there. Platform layers and tests may override it.
    static bool QuitEndsProgram();
    static void SetQuitEndsProgram(bool value);
    // Application quit (see the header paragraph). Idempotent.
    void Shutdown();
    // True while RunFrame executes.
    static bool InFrame();
    // Counts engines made in this process (1 for the first). State that must last for
    // "the run" (such as a singleton's quitting flag) keys itself on it, so a test's
    // fresh engine starts a fresh run.
    static int RunSerial();

    // Frame pacing (stage 8). On for a game in a window; off (the default) for runs that
    // keep their own timing.
    void SetFramePacing(bool on) { pacer.SetEnabled(on); }
    // 0: the display's refresh rate (the default); above 0: at most that many frames per
    // second; below 0: no cap. Applies only while pacing is on.
    void SetFrameRateCap(double fps) { pacer.SetFrameRateCap(fps); }
    double frameRateCap() const { return pacer.frameRateCap(); }
    const FramePacer& framePacer() const { return pacer; }
    // Replaces what waits out the frame's period (tests pass one that moves their clock).
    void SetFrameSleeper(std::unique_ptr<FrameSleeper> sleeper);

private:
    void PaceFrame();

    std::vector<std::unique_ptr<EngineSystem>> systems;
    FramePacer pacer;
    std::unique_ptr<FrameSleeper> frameSleeper = std::make_unique<ThreadSleeper>();
    bool quitting = false;
    bool shutDown = false;
};

}  // namespace engine
