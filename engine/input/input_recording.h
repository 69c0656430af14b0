// Input recordings: the InputEvents of a run, frame by frame, as a small text file that
// a person can also write by hand, a recorder that makes one from the live input, and a
// replayer that feeds one back into the input state (`overpaint --headless --replay FILE`).
// Depends on the input state and the log.
//
// The text format, one statement per line ('#' starts a comment line):
//
//   overpaint-input 1            first line: format name and version
//   screen 1280 720              optional: the window size the positions refer to
//   step 0.0166667               optional: the fixed frame time, seconds, to replay with
//   frame 0                      the following events belong to input frame 0 of the replay
//   frame 1 0.0171               ... with that frame's time step in seconds (recordings of
//                                live play keep every frame's, so a replay runs the same
//                                frame times as the session it came from)
//   key down W                   keys by name (see key.h): down, repeat, up
//   text "hello"                 committed text, a JSON string
//   editing "かな" 1 0            IME composition: text, cursor, selection length
//   mouse move 640 360 12 -3     position x y, movement dx dy (pixels, y up)
//   mouse down left              left, right, middle, back, forward; also "mouse up"
//   wheel 0 1                    scroll x y
//   pen 640 360 0.5 in           position, pressure, "in" or "out" of range
//   pen down barrelButton1       pen buttons; also "pen up"
//   touch down 1 100 200 1       finger x y [pressure]; "touch move/up" take finger x y
//   touch cancel 1               finger
//   gamepad down buttonSouth     gamepad buttons by control name; also "gamepad up"
//   gamepad axis leftX 0.5       axes: leftX leftY rightX rightY leftTrigger rightTrigger
//   device add Gamepad Pad "X"   kind, name, optional product (JSON string)
//   device remove Pad
//   end 240                      optional: the replay lasts this many frames
//
// An event line may start with "@Name" to address a device by name ("@Gamepad1 gamepad
// down start"); without it the event goes to the first device of its kind. Frame numbers
// never decrease. Numbers are written so that they read back exactly, so a replay
// reproduces the recorded input state bit for bit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_event.h"
#include "engine/math/vector.h"

namespace engine {

struct InputRecording {
    struct Frame {
        uint32_t index = 0;  // input frames since the start of the recording
        double delta = 0;    // the frame's time step in seconds; 0 when not recorded
        std::vector<InputEvent> events;
    };
    std::vector<Frame> frames;  // ascending by index, no two alike
    uint32_t length = 0;        // frames the replay lasts; 0: up to the last recorded frame
    Vector2Int screen;          // (0, 0) when unknown
    double step = 0;            // fixed frame time in seconds; 0 when unknown

    static constexpr const char* FORMAT_NAME = "overpaint-input";
    static constexpr int FORMAT_VERSION = 1;

    // Frames the replay lasts: `length`, or one past the last recorded frame.
    uint32_t FrameCount() const;
    // Adds an event to frame `index`, which must not be below the last frame's.
    void Add(uint32_t index, InputEvent event);
    // Notes the time step of frame `index` (same ordering rule as Add).
    void SetDelta(uint32_t index, double delta);
    // The time step to replay frame `index` with: its recorded one, else `step`, else 0.
    double DeltaOf(uint32_t index) const;

    std::string ToText() const;
    // Parses the text format; on failure returns nothing and sets `error` to a message
    // naming the line.
    static std::optional<InputRecording> Parse(std::string_view text, std::string* error = nullptr);
    static std::optional<InputRecording> Load(const std::filesystem::path& file, std::string* error = nullptr);
    bool Save(const std::filesystem::path& file, std::string* error = nullptr) const;
};

// Writes one event as a line of the format (without "frame" or a newline); empty for an
// event the format does not carry.
std::string FormatInputEvent(const InputEvent& event);

// Records every event the input state applies, from Start() to Stop().
class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Starts with the current input frame as frame 0. `step` is stored in the recording.
    void Start(double step = 0);
    // Notes the current frame's time step (the input system calls it once per frame).
    void NoteFrameDelta(double delta);
    // Stops and returns what was recorded; the recording lasts up to the current frame.
    InputRecording Stop();
    bool IsRecording() const { return handle != 0; }

private:
    int handle = 0;
    uint32_t startFrame = 0;
    InputRecording recording;
};

// Plays a recording back: call ApplyNextFrame() once per frame, after the input frame
// began; it applies that frame's events to the input state.
class InputReplayer {
public:
    explicit InputReplayer(InputRecording recording);

    void ApplyNextFrame();
    // True once FrameCount() frames were played.
    bool Finished() const { return played >= recording.FrameCount(); }
    uint32_t FramesPlayed() const { return played; }
    // The time step the next frame should run with (see InputRecording::DeltaOf).
    double NextFrameDelta() const { return recording.DeltaOf(played); }
    const InputRecording& Recording() const { return recording; }

private:
    InputRecording recording;
    size_t nextFrame = 0;
    uint32_t played = 0;
};

}  // namespace engine
