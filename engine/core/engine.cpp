// The frame loop. The order of the stages is documented in engine.h and lives only here.
#include "engine/core/engine.h"

#include "engine/core/culling_group.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/resources.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace engine {

namespace {
// Drives the program frame by frame and ends it. Run repeats RunFrame until quitting is set or the
// frame limit is reached, then calls Shutdown, which the destructor also calls and which acts only
// once. The variables here are shared by the whole process, while the systems, the pacer and the
// shutDown flag belong to one engine.
Engine* current = nullptr;
bool inFrame = false;
bool quitRequest = false;
int runSerial = 0;

constexpr bool PlatformQuitEndsProgram() {
#if defined(__ANDROID__) || defined(__EMSCRIPTEN__) || (defined(__APPLE__) && TARGET_OS_IPHONE)
    return false;
#else
    return true;
#endif
}
// The Engine constructor does not reset this, so an override lasts from one engine to the next.
bool quitEndsProgram = PlatformQuitEndsProgram();
}  // namespace

Engine::Engine() {
    if (current) Log::Error("A second Engine was created while one is alive; the newer one takes over");
    current = this;
    ++runSerial;
    quitRequest = false;
    World::Reset();
    Time::Reset();
}

Engine::~Engine() {
    Shutdown();
    World::Reset();
    Resources::Clear();
    MainThreadQueue::Clear();
    // A newer engine may have taken over, and its pointer must outlast this one.
    if (current == this) current = nullptr;
}

Engine* Engine::Current() { return current; }

bool Engine::InFrame() { return inFrame; }

int Engine::RunSerial() { return runSerial; }

void Engine::RequestQuit() {
    quitRequest = true;
    // Setting the member here makes quitRequested() true at once rather than at the end of the
    // frame.
    if (current) current->quitting = true;
}

bool Engine::QuitEndsProgram() { return quitEndsProgram; }
void Engine::SetQuitEndsProgram(bool value) { quitEndsProgram = value; }

EngineSystem& Engine::AddSystem(std::unique_ptr<EngineSystem> system) {
    systems.push_back(std::move(system));
    return *systems.back();
}

void Engine::RunFrame() {
    if (shutDown) {
        Log::Warning("RunFrame after Shutdown is ignored");
        return;
    }
    if (inFrame) {
        Log::Error("RunFrame called from inside a frame is ignored");
        return;
    }
    World& world = World::Get();
    inFrame = true;
    // 0. Time.
    int steps = Time::BeginFrame();
    // 1. Input, hand-overs from worker threads, finished asynchronous loads.
    for (auto& s : systems) s->PollEvents();
    for (auto& s : systems)
        if (s->QuitRequested()) quitting = true;
    MainThreadQueue::Drain();
    Resources::CompletePending();
    // 2. Physics steps.
    for (int i = 0; i < steps; ++i) {
        Time::BeginFixedStep();
        world.FixedUpdate();
        for (auto& s : systems) s->PhysicsStep(Time::fixedDeltaTime());
        Time::EndFixedStep();
    }
    // 3. Start, then Update.
    world.StartAndUpdate();
    // 4. Routines.
    RoutineScheduler::ResumeReady();
    // 5. LateUpdate.
    world.LateUpdate();
    // 6. Deferred destruction and scene changes.
    world.EndOfFrame();
    // 7. Output.
    CullingGroup::EvaluateAll();
    for (auto& s : systems) s->Render();
    for (auto& s : systems) s->AudioUpdate();
    // 8. Pacing.
    PaceFrame();
    inFrame = false;
    if (quitRequest) quitting = true;
}

void Engine::SetFrameSleeper(std::unique_ptr<FrameSleeper> sleeper) {
    // A null sleeper restores ThreadSleeper, because PaceFrame dereferences frameSleeper without a
    // check.
    frameSleeper = sleeper ? std::move(sleeper) : std::make_unique<ThreadSleeper>();
}

void Engine::PaceFrame() {
    if (!pacer.isEnabled()) return;
    for (auto& s : systems) {
        DisplayTiming timing;
        // The first system to return true wins; if none does, the pacer is given no new timing
        // this frame.
        if (s->GetDisplayTiming(timing)) {
            pacer.SetDisplayTiming(timing);
            break;
        }
    }
    // The frame's own clock, so a test's manual clock paces as it steps.
    pacer.EndFrame(Time::clock(), *frameSleeper);
}

int Engine::Run(int maxFrames) {
    int frames = 0;
    // Tested before each frame: a quit requested before Run gives 0 frames, and Run(3) gives at
    // most 3.
    while (!quitting && (maxFrames <= 0 || frames < maxFrames)) {
        RunFrame();
        ++frames;
    }
    Shutdown();
    return frames;
}

void Engine::Shutdown() {
    if (shutDown) return;
    // Set before any callback runs, so a Shutdown call made from OnApplicationQuit or from a
    // system returns at once.
    shutDown = true;
    World::Get().ApplicationQuit();
    for (auto it = systems.rbegin(); it != systems.rend(); ++it) (*it)->Shutdown();
    // Scenes go last, so OnDisable and OnDestroy here run after every system has had its Shutdown.
    World::Reset();
}

}  // namespace engine
