// The parts of InputSystem that every platform backend shares: replaying and recording
// input, letting go of held keys and buttons, and the quit request. The backend files
// (input_system.cpp over SDL2, engine/platform/web over html5) hold the rest. Depends on
// the input state and the recordings only.
#include <utility>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"

namespace engine {

bool InputSystem::QuitRequested() { return quit; }

void InputSystem::ReleaseEverything() {
    for (int code = 1; code < KEY_COUNT; ++code) {
        if (Input::GetKey(static_cast<Key>(code))) Input::Apply(InputEvent::KeyUp(static_cast<Key>(code)));
    }
    for (int b = 0; b < MOUSE_BUTTON_COUNT; ++b) {
        if (Input::GetMouseButton(static_cast<MouseButton>(b))) Input::Apply(InputEvent::MouseUp(static_cast<MouseButton>(b)));
    }
}

void InputSystem::StartReplay(InputRecording recording, bool quitAtEnd) {
    replayer.emplace(std::move(recording));
    quitAtReplayEnd = quitAtEnd;
}

void InputSystem::StartRecording(double step, std::filesystem::path file) {
    recordFile = std::move(file);
    recordStep = step;
    recordPending = true;
}

InputRecording InputSystem::StopRecording() {
    recordFile.clear();
    recordPending = false;
    return recorder.Stop();
}

bool InputSystem::StopRecordingToFile(const std::filesystem::path& file) {
    recordFile.clear();
    recordPending = false;
    InputRecording recording = recorder.Stop();
    std::string error;
    if (!recording.Save(file, &error)) {
        Log::Error("Input recording not saved: " + error);
        return false;
    }
    Log::Info("Input recording saved: " + file.string());
    return true;
}

}  // namespace engine
