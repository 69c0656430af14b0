// InputSystem: the platform layer of input, plugged into the Engine as an EngineSystem.
// This header describes the SDL2 backend (input_system.cpp); the browser's, over html5.h,
// is engine/platform/web/web_input_system.cpp, and both share input_system_shared.cpp.
// In the frame's input stage (PollEvents) it starts a new input frame, drains SDL's event
// queue and turns each input event into an InputEvent for the
// engine's input state (input.h): keys by scancode in the engine's key numbering, text
// and IME editing, mouse, touch, game controllers. On X11 it adds pen pressure read
// from XInput2 (SDL2 has no pen API; see x11_pen_reader.h). It can replay a recording
// instead of live input, and record the live input.
//
// This system is the one place that drains SDL's queue. Other platform layers that need
// window events (resize, close) see them with SDL_AddEventWatch, which runs as events
// are queued; the window-close request (SDL_QUIT) is answered here through QuitRequested.
//
// What other platforms lack: pen pressure and range come only from X11 here; on
// Wayland, Windows and macOS SDL2 reports a pen as a mouse (pressure reads as absent),
// and touch pressure is real only on Android and iOS.
//
// While it lives, its SDL backend is the installed PlatformHooks table (clipboard, text
// input, cursor); the table it replaced comes back when it goes.
// Depends on SDL2 and libXi (both in the .cpp files only: SDL's types are only declared
// here), the engine core and the input state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/core/engine.h"
#include "engine/input/input_recording.h"
#include "engine/input/key.h"
#include "engine/input/platform_hooks.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

// The engine key for an SDL scancode (an SDL_Scancode value); Key::None for keys outside
// the numbering.
Key KeyFromScancode(int scancode);

class InputSystem : public EngineSystem {
public:
    // Starts SDL's event and game-controller subsystems (a failure of the latter only
    // loses gamepads) and resets the input state to the platform's default devices.
    InputSystem();
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    void PollEvents() override;
    void Shutdown() override;
    bool QuitRequested() override;

    // Turns one SDL event into input state (PollEvents calls it for every event).
    void HandleSdlEvent(const SDL_Event& event);

    // Plays `recording` from the next frame on; live input events are dropped meanwhile.
    // With quitAtEnd, QuitRequested() turns true in the frame that plays the last one.
    void StartReplay(InputRecording recording, bool quitAtEnd);
    bool IsReplaying() const { return replayer.has_value(); }
    bool ReplayFinished() const { return replayer && replayer->Finished(); }
    // The time step the replay's next frame was recorded with (or its fixed step); 0
    // when that is unknown or nothing is replaying.
    double NextReplayDelta() const { return replayer ? replayer->NextFrameDelta() : 0; }

    // Records the live input from the next frame on (`step`: the fixed frame time to note
    // in the recording, 0 if none). With a file, the recording is written there when it
    // stops or when the system shuts down.
    void StartRecording(double step = 0, std::filesystem::path file = {});
    bool IsRecording() const { return recorder.IsRecording() || recordPending; }
    InputRecording StopRecording();
    // Stops recording and writes the file; false (and an error logged) when it cannot.
    bool StopRecordingToFile(const std::filesystem::path& file);

private:
    // Screen size and pixel density from `window`, or from the focused or GL window.
    void UpdateScreenSize(SDL_Window* window = nullptr);
    void ReleaseEverything();
    void OpenGamepad(int deviceIndex);
    void CloseGamepad(int32_t instance);  // an SDL_JoystickID
    int TouchDevice(int64_t touch);       // an SDL_TouchID
    void PollPen();

    // The backend's own devices: SDL's game controllers, touch devices and the X11 pen;
    // the web backend's event queue.
    struct SdlDevices;
    std::unique_ptr<SdlDevices> sdl;
    PlatformHooks previousHooks;
    bool eventsReady = false;
    bool controllersReady = false;
    bool quit = false;
    bool quitAtReplayEnd = false;
    bool textInputChecked = false;
    std::optional<InputReplayer> replayer;
    InputRecorder recorder;
    std::filesystem::path recordFile;
    bool recordPending = false;
    double recordStep = 0;
};

}  // namespace engine
