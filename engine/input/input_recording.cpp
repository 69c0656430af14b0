// The recording text format, the recorder and the replayer.
#include "engine/input/input_recording.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/input/input.h"

namespace engine {
namespace {

// Turns input events into line-based text and back, and captures and plays back such recordings.
// FormatInputEvent and ParseEvent are two halves of one format: a change to the words or their
// order in one must be made in the other, and in MaxWords. Frames are kept in rising index order,
// which lets FrameAt look only at the last one, DeltaOf use a binary search and the replayer walk
// straight forward. The recorder stores applied events under frame numbers counted from its start,
// and the replayer passes them to Input::Apply one frame per call.
constexpr std::array<std::string_view, MOUSE_BUTTON_COUNT> MOUSE_BUTTON_WORDS = {
    "left", "right", "middle", "back", "forward"};
// The order must follow GamepadAxis, because the position in this list is cast to and from the
// enum.
constexpr std::array<std::string_view, GAMEPAD_AXIS_COUNT> AXIS_WORDS = {
    "leftX", "leftY", "rightX", "rightY", "leftTrigger", "rightTrigger"};

// Shortest text that reads back as the same float.
std::string Num(float v) {
    // to_chars ignores the locale, so the decimal sign is a point everywhere. It writes no
    // terminating zero, which is why the string is built from result.ptr. 32 characters are more
    // than the shortest form of a float can need.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// Time steps are doubles and need their own overload: passed through float, 1.0 / 60 would lose
// digits and replay with a slightly different step.
std::string Num(double v) {
    char buffer[40];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// dump() escapes line breaks and quotes, so text of any length stays on one line of the recording.
// With its default settings it throws on text that is not valid UTF-8.
std::string Quote(const std::string& text) { return nlohmann::json(text).dump(); }

template <size_t N>
int WordIndex(const std::array<std::string_view, N>& words, std::string_view word) {
    for (size_t i = 0; i < N; ++i) {
        // This comparison is exact, unlike the button lookups in FindButtonIndex: "leftx" is not
        // an axis word.
        if (words[i] == word) return static_cast<int>(i);
    }
    return -1;
}

// Splits a line into words; a word starting with '"' runs to its closing quote (JSON escapes).
bool Tokenize(std::string_view line, std::vector<std::string>& words, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        // Counting '\r' as a blank lets files with Windows line endings parse the same way.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') { ++i; continue; }
        size_t start = i;
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') i += line[i] == '\\' ? 2 : 1;
            // A backslash skips two characters, so an escaped quote does not end the string. A
            // backslash at the very end of the line moves i past size(), hence >= and not ==.
            if (i >= line.size()) { error = "unterminated string"; return false; }
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        }
        // The word keeps its surrounding quotes, because ParseString needs them to tell a JSON
        // string from a bare word.
        words.emplace_back(line.substr(start, i - start));
    }
    return true;
}

bool ParseString(const std::string& word, std::string& out) {
    // Without this test a bare word would reach the JSON parser, which is needless work for
    // something that cannot be a string.
    if (word.empty() || word.front() != '"') return false;
    try {
        auto value = nlohmann::json::parse(word);
        if (!value.is_string()) return false;
        out = value.get<std::string>();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

template <typename T>
bool ParseNumber(const std::string& word, T& out) {
    const char* end = word.data() + word.size();
    auto result = std::from_chars(word.data(), end, out);
    // The number must fill the whole word. "12px" fails, and so does "1.5" read as an integer,
    // since parsing stops at the point. A value too large for T fails through ec.
    return result.ec == std::errc() && result.ptr == end;
}

// Parses one event line (after any "@Name"); false with `error` set when it is not one.
bool ParseEvent(const std::vector<std::string>& w, size_t at, InputEvent& e, std::string& error) {
    // There must be at least one word from at onwards, since word(0) is read below without a
    // check. Parse ensures this by skipping empty lines and by refusing an "@Name" with nothing
    // after it.
    auto count = w.size() - at;
    auto word = [&](size_t i) -> const std::string& { return w[at + i]; };
    // Checks the index itself, so it also covers values that may be absent. Its message replaces
    // any set before it.
    auto num = [&](size_t i, float& out) {
        if (i >= count || !ParseNumber(word(i), out)) {
            error = "expected a number";
            return false;
        }
        return true;
    };
    auto expect = [&](size_t n) {
        if (count < n) error = "too few values";
        return count >= n;
    };
    const std::string& category = word(0);
    // Empty when the line has only one word; the branches that compare it then fall through to
    // their error or are stopped by expect().
    const std::string verb = count > 1 ? word(1) : std::string();

    if (category == "key") {
        if (!expect(3)) return false;
        auto key = KeyFromName(word(2));
        if (!key) { error = "unknown key \"" + word(2) + "\""; return false; }
        if (verb == "down") e = InputEvent::KeyDown(*key);
        else if (verb == "repeat") e = InputEvent::KeyDown(*key, true);
        else if (verb == "up") e = InputEvent::KeyUp(*key);
        else { error = "key takes down, repeat or up"; return false; }
        return true;
    }
    if (category == "text") {
        std::string text;
        if (count != 2 || !ParseString(word(1), text)) { error = "text takes one JSON string"; return false; }
        e = InputEvent::Text(std::move(text));
        return true;
    }
    if (category == "editing") {
        std::string text;
        float cursor = 0, selection = 0;
        if (count != 4 || !ParseString(word(1), text)) { error = "editing takes a JSON string and two numbers"; return false; }
        if (!num(2, cursor) || !num(3, selection)) return false;
        // They become ints: anything outside (NaN included) has no int to be.
        for (float v : {cursor, selection}) {
            // The test is a negated "inside the range" because NaN compares false with everything
            // and would slip through a plain "outside" test. 2147483648 is used as the upper bound
            // because a float can hold it exactly, while the largest int would be rounded.
            if (!(v > -2147483648.0f && v < 2147483648.0f)) {
                error = "editing position out of range";
                return false;
            }
        }
        e = InputEvent::Editing(std::move(text), static_cast<int>(cursor), static_cast<int>(selection));
        return true;
    }
    if (category == "mouse") {
        if (verb == "move") {
            Vector2 p, d;
            // The order of the tests matters: expect() reports a short line as "too few values"
            // before num() gets to report a missing number.
            if (!expect(6) || !num(2, p.x) || !num(3, p.y) || !num(4, d.x) || !num(5, d.y)) return false;
            e = InputEvent::MouseMove(p, d);
            return true;
        }
        if (verb == "down" || verb == "up") {
            if (!expect(3)) return false;
            int button = WordIndex(MOUSE_BUTTON_WORDS, word(2));
            if (button < 0) { error = "unknown mouse button \"" + word(2) + "\""; return false; }
            e = verb == "down" ? InputEvent::MouseDown(static_cast<MouseButton>(button))
                               : InputEvent::MouseUp(static_cast<MouseButton>(button));
            return true;
        }
        error = "mouse takes move, down or up";
        return false;
    }
    if (category == "wheel") {
        Vector2 d;
        if (!expect(3) || !num(1, d.x) || !num(2, d.y)) return false;
        e = InputEvent::Wheel(d);
        return true;
    }
    if (category == "pen") {
        // A pen line without down or up is a state line, and its second word is already the x
        // position. "pen 10 20 0.5 in" therefore has "10" as its verb, and its values are read
        // from word 1 and not from word 2.
        if (verb == "down" || verb == "up") {
            if (!expect(3)) return false;
            auto button = FindButtonIndex(InputDeviceKind::Pen, word(2));
            if (!button) { error = "unknown pen button \"" + word(2) + "\""; return false; }
            e = verb == "down" ? InputEvent::PenDown(static_cast<PenButton>(*button))
                               : InputEvent::PenUp(static_cast<PenButton>(*button));
            return true;
        }
        Vector2 p;
        float pressure = 0;
        if (!expect(5) || !num(1, p.x) || !num(2, p.y) || !num(3, pressure)) return false;
        if (word(4) != "in" && word(4) != "out") { error = "pen range is in or out"; return false; }
        e = InputEvent::PenState(p, pressure, word(4) == "in");
        return true;
    }
    if (category == "touch") {
        if (!expect(3)) return false;
        int64_t finger = 0;
        if (!ParseNumber(word(2), finger)) { error = "expected a finger id"; return false; }
        // Handled before the position is read, as a cancel line ends after the finger id.
        if (verb == "cancel") {
            e = InputEvent::TouchCancel(finger);
            return true;
        }
        Vector2 p;
        if (!expect(5) || !num(3, p.x) || !num(4, p.y)) return false;
        if (verb == "down") {
            float pressure = 1;
            // Pressure may be left out of a hand-written line and is then 1, the same default as
            // InputEvent::TouchDown has.
            if (count > 5 && !num(5, pressure)) return false;
            e = InputEvent::TouchDown(finger, p, pressure);
        } else if (verb == "move") {
            e = InputEvent::TouchMove(finger, p);
        } else if (verb == "up") {
            e = InputEvent::TouchUp(finger, p);
        } else {
            error = "touch takes down, move, up or cancel";
            return false;
        }
        return true;
    }
    if (category == "gamepad") {
        if (!expect(3)) return false;
        // Axis lines branch off before the button lookup because their third word comes from
        // another list. "leftTrigger" is in both: "gamepad axis leftTrigger 0.4" sets a value,
        // "gamepad down leftTrigger" presses a button.
        if (verb == "axis") {
            float value = 0;
            int axis = WordIndex(AXIS_WORDS, word(2));
            if (axis < 0) { error = "unknown gamepad axis \"" + word(2) + "\""; return false; }
            if (!expect(4) || !num(3, value)) return false;
            e = InputEvent::GamepadAxisValue(static_cast<GamepadAxis>(axis), value);
            return true;
        }
        auto button = FindButtonIndex(InputDeviceKind::Gamepad, word(2));
        if (!button) { error = "unknown gamepad button \"" + word(2) + "\""; return false; }
        if (verb == "down") e = InputEvent::GamepadDown(static_cast<GamepadButton>(*button));
        else if (verb == "up") e = InputEvent::GamepadUp(static_cast<GamepadButton>(*button));
        else { error = "gamepad takes down, up or axis"; return false; }
        return true;
    }
    if (category == "device") {
        if (verb == "add") {
            if (!expect(4)) return false;
            auto kind = DeviceKindFromName(word(2));
            if (!kind) { error = "unknown device kind \"" + word(2) + "\""; return false; }
            // The names a recording can write back: "@Name" addresses a device, and a
            // quote would start a string, so neither may be part of a name.
            if (word(3).find_first_of("\"@") != std::string::npos) {
                error = "a device name may not hold '\"' or '@'";
                return false;
            }
            std::string product;
            if (count > 4 && !ParseString(word(4), product)) { error = "product is a JSON string"; return false; }
            e = InputEvent::Added(*kind, word(3), std::move(product));
            return true;
        }
        if (verb == "remove") {
            if (!expect(3)) return false;
            // Ids are not part of the format, so the device to remove is given by name alone.
            e = InputEvent::Removed(-1);
            e.deviceName = word(2);
            return true;
        }
        error = "device takes add or remove";
        return false;
    }
    error = "unknown statement \"" + category + "\"";
    return false;
}

// The most words an event statement may have (after any "@Name").
size_t MaxWords(const std::string& category, const std::string& verb) {
    // Parse asks for this limit only after ParseEvent has accepted the statement, so the final 0
    // is not met there. For "@Gamepad1 gamepad axis leftX 0.5" the prefix is left out of the
    // count, and the 4 remaining words just meet the limit.
    if (category == "text") return 2;
    if (category == "wheel") return 3;
    if (category == "editing") return 4;
    if (category == "key") return 3;
    if (category == "mouse") return verb == "move" ? 6 : 3;
    if (category == "pen") return verb == "down" || verb == "up" ? 3 : 5;
    // Down allows 6 words because of its optional pressure; move and up end after the position, at
    // 5.
    if (category == "touch") return verb == "down" ? 6 : verb == "cancel" ? 3 : 5;
    if (category == "gamepad") return verb == "axis" ? 4 : 3;
    if (category == "device") return verb == "add" ? 5 : 3;
    return 0;
}

}  // namespace

std::string FormatInputEvent(const InputEvent& e) {
    std::string prefix;
    bool addressed = e.type != InputEventType::DeviceAdded && e.type != InputEventType::DeviceRemoved;
    // A device named just like its kind needs no prefix: "Gamepad" is left out, while "Gamepad1"
    // gives "@Gamepad1 " in front of the event. Device events name their device in the body
    // instead.
    if (addressed && !e.deviceName.empty() && e.deviceName != DeviceKindName(e.Kind())) {
        prefix = "@" + e.deviceName + " ";
    }
    auto mouseWord = [](int button) {
        return button >= 0 && button < MOUSE_BUTTON_COUNT ? std::string(MOUSE_BUTTON_WORDS[button]) : std::string();
    };
    std::string body;
    switch (e.type) {
        case InputEventType::KeyDown:
        case InputEventType::KeyUp: {
            std::string_view name = KeyName(e.key);
            // An empty result means the event has no form in the text, here because the key has no
            // name. ToText leaves such events out.
            if (name.empty()) return {};
            const char* verb = e.type == InputEventType::KeyUp ? "up" : e.repeat ? "repeat" : "down";
            body = std::string("key ") + verb + " " + std::string(name);
            break;
        }
        case InputEventType::TextInput: body = "text " + Quote(e.text); break;
        case InputEventType::TextEditing:
            body = "editing " + Quote(e.text) + " " + std::to_string(e.start) + " " + std::to_string(e.length);
            break;
        case InputEventType::MouseMove:
            body = "mouse move " + Num(e.position.x) + " " + Num(e.position.y) + " " + Num(e.delta.x) + " " + Num(e.delta.y);
            break;
        case InputEventType::MouseButtonDown:
        case InputEventType::MouseButtonUp: {
            std::string word = mouseWord(e.button);
            if (word.empty()) return {};
            body = std::string("mouse ") + (e.type == InputEventType::MouseButtonDown ? "down " : "up ") + word;
            break;
        }
        case InputEventType::MouseWheel: body = "wheel " + Num(e.delta.x) + " " + Num(e.delta.y); break;
        case InputEventType::Pen:
            body = "pen " + Num(e.position.x) + " " + Num(e.position.y) + " " + Num(e.pressure) + (e.inRange ? " in" : " out");
            break;
        case InputEventType::PenButtonDown:
        case InputEventType::PenButtonUp: {
            std::string name = ButtonName(InputDeviceKind::Pen, e.button);
            if (name.empty()) return {};
            body = std::string("pen ") + (e.type == InputEventType::PenButtonDown ? "down " : "up ") + name;
            break;
        }
        case InputEventType::TouchDown:
            body = "touch down " + std::to_string(e.finger) + " " + Num(e.position.x) + " " + Num(e.position.y) + " " + Num(e.pressure);
            break;
        case InputEventType::TouchMove:
        case InputEventType::TouchUp:
            body = std::string("touch ") + (e.type == InputEventType::TouchMove ? "move " : "up ") + std::to_string(e.finger) +
                   " " + Num(e.position.x) + " " + Num(e.position.y);
            break;
        case InputEventType::TouchCancel: body = "touch cancel " + std::to_string(e.finger); break;
        case InputEventType::GamepadButtonDown:
        case InputEventType::GamepadButtonUp: {
            std::string name = ButtonName(InputDeviceKind::Gamepad, e.button);
            if (name.empty()) return {};
            body = std::string("gamepad ") + (e.type == InputEventType::GamepadButtonDown ? "down " : "up ") + name;
            break;
        }
        case InputEventType::GamepadAxis:
            if (e.axis < 0 || e.axis >= GAMEPAD_AXIS_COUNT) return {};
            body = "gamepad axis " + std::string(AXIS_WORDS[e.axis]) + " " + Num(e.value);
            break;
        case InputEventType::DeviceAdded:
            // These characters would break the line when read back: a blank splits the name into
            // two words, and ParseEvent refuses '"' and '@' in it.
            if (e.deviceName.empty() || e.deviceName.find_first_of(" \t\"@") != std::string::npos) return {};
            body = "device add " + std::string(DeviceKindName(e.deviceKind)) + " " + e.deviceName;
            if (!e.product.empty()) body += " " + Quote(e.product);
            break;
        case InputEventType::DeviceRemoved:
            if (e.deviceName.empty()) return {};
            body = "device remove " + e.deviceName;
            break;
    }
    return prefix + body;
}

uint32_t InputRecording::FrameCount() const {
    // An explicit length counts quiet frames after the last event too. Without one, frames at 0
    // and 3 give a count of 4.
    if (length > 0) return length;
    return frames.empty() ? 0 : frames.back().index + 1;
}

namespace {
InputRecording::Frame* FrameAt(std::vector<InputRecording::Frame>& frames, uint32_t index) {
    // Only the last entry is compared, so entries must arrive in frame order. The same index
    // reuses the entry, a higher one appends, and a lower one is dropped with a warning and a null
    // result. The pointer is good only until the next entry is appended, which may move the
    // vector's contents.
    if (frames.empty() || frames.back().index != index) {
        if (!frames.empty() && frames.back().index > index) {
            Log::Warning("Input recording: entry for an earlier frame dropped: " + std::to_string(index));
            return nullptr;
        }
        frames.push_back(InputRecording::Frame{index, 0, {}});
    }
    return &frames.back();
}
}  // namespace

void InputRecording::Add(uint32_t index, InputEvent event) {
    if (Frame* frame = FrameAt(frames, index)) frame->events.push_back(std::move(event));
}

void InputRecording::SetDelta(uint32_t index, double delta) {
    // This makes an entry even for a frame without events, so that its time step is kept.
    if (Frame* frame = FrameAt(frames, index)) frame->delta = delta;
}

double InputRecording::DeltaOf(uint32_t index) const {
    // The binary search relies on the rising order that FrameAt keeps; frames filled in by hand
    // must be sorted too.
    auto it = std::lower_bound(frames.begin(), frames.end(), index,
                               [](const Frame& f, uint32_t i) { return f.index < i; });
    // A delta of 0 stands for "none recorded", so such a frame falls back to the common step, as
    // does one without an entry.
    if (it != frames.end() && it->index == index && it->delta > 0) return it->delta;
    return step;
}

std::string InputRecording::ToText() const {
    std::ostringstream out;
    out << FORMAT_NAME << ' ' << FORMAT_VERSION << '\n';
    if (screen.x > 0 && screen.y > 0) out << "screen " << screen.x << ' ' << screen.y << '\n';
    if (step > 0) out << "step " << Num(step) << '\n';
    for (const auto& frame : frames) {
        out << "frame " << frame.index;
        // Written only when the frame has its own step, so "frame 3" and "frame 3 0.02" are both
        // valid lines.
        if (frame.delta > 0) out << ' ' << Num(frame.delta);
        out << '\n';
        for (const auto& event : frame.events) {
            std::string line = FormatInputEvent(event);
            if (!line.empty()) out << line << '\n';
        }
    }
    if (length > 0) out << "end " << length << '\n';
    return out.str();
}

std::optional<InputRecording> InputRecording::Parse(std::string_view text, std::string* error) {
    InputRecording recording;
    bool haveHeader = false;
    bool haveFrame = false;
    uint32_t frame = 0;
    int lineNumber = 0;
    // lineNumber is captured by reference, so the message shows the line being read when fail is
    // called.
    auto fail = [&](const std::string& message) -> std::optional<InputRecording> {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + message;
        return std::nullopt;
    };
    size_t pos = 0;
    // Using <= gives text without a final line break its last line, and empty text one empty line.
    // Setting pos to size() + 1 is what ends the loop.
    while (pos <= text.size()) {
        size_t newline = text.find('\n', pos);
        std::string_view line = text.substr(pos, newline == std::string_view::npos ? text.size() - pos : newline - pos);
        pos = newline == std::string_view::npos ? text.size() + 1 : newline + 1;
        ++lineNumber;
        std::vector<std::string> w;
        std::string problem;
        if (!Tokenize(line, w, problem)) return fail(problem);
        // Reading front() is fine because Tokenize does not produce empty words. Comments and
        // blank lines are skipped even ahead of the header.
        if (w.empty() || w[0].front() == '#') continue;
        if (!haveHeader) {
            int version = 0;
            if (w.size() != 2 || w[0] != FORMAT_NAME || !ParseNumber(w[1], version))
                return fail(std::string("not an input recording (expected \"") + FORMAT_NAME + " 1\")");
            if (version != FORMAT_VERSION) return fail("unsupported version " + w[1]);
            haveHeader = true;
            continue;
        }
        if (w[0] == "screen") {
            if (w.size() != 3 || !ParseNumber(w[1], recording.screen.x) || !ParseNumber(w[2], recording.screen.y))
                return fail("screen takes a width and a height");
            continue;
        }
        if (w[0] == "step") {
            // Written as !(step >= 0) so that NaN is refused together with negative numbers.
            if (w.size() != 2 || !ParseNumber(w[1], recording.step) || !(recording.step >= 0))
                return fail("step takes a number of seconds");
            continue;
        }
        if (w[0] == "end") {
            uint32_t n = 0;
            if (w.size() != 2 || !ParseNumber(w[1], n)) return fail("end takes a frame number");
            recording.length = n;
            continue;
        }
        if (w[0] == "frame") {
            uint32_t n = 0;
            double delta = 0;
            if (w.size() < 2 || w.size() > 3 || !ParseNumber(w[1], n))
                return fail("frame takes a frame number and an optional time step");
            if (w.size() == 3 && (!ParseNumber(w[2], delta) || !(delta >= 0) || delta > 60))
                return fail("a frame's time step is a number of seconds");
            // Equal numbers are allowed, and events under a repeated "frame 5" line are added to
            // the same frame. Decreasing ones would break the order that FrameAt depends on.
            if (haveFrame && n < frame) return fail("frame numbers must not decrease");
            frame = n;
            haveFrame = true;
            // A frame line without a step makes no entry by itself; the entry appears with the
            // first event, so empty frames at the end count only through the "end" line.
            if (delta > 0) recording.SetDelta(frame, delta);
            continue;
        }
        size_t at = 0;
        std::string deviceName;
        if (w[0].front() == '@') {
            deviceName = w[0].substr(1);
            at = 1;
            if (deviceName.empty() || w.size() < 2) return fail("a device name needs an event after it");
        }
        InputEvent event;
        if (!ParseEvent(w, at, event, problem)) return fail(problem);
        // Checked after ParseEvent so that an unknown word or a bad value gets its own message
        // first. The verb may be absent, in which case an empty string is passed.
        if (w.size() - at > MaxWords(w[at], w.size() - at > 1 ? w[at + 1] : std::string()))
            return fail("too many values");
        if (!deviceName.empty()) event.deviceName = deviceName;
        if (!haveFrame) return fail("an event before the first frame line");
        recording.Add(frame, std::move(event));
    }
    if (!haveHeader) {
        lineNumber = 1;
        return fail(std::string("not an input recording (expected \"") + FORMAT_NAME + " 1\")");
    }
    // Frame numbers start at 0, so "end 10" allows indexes 0 to 9. A length of 0 means no end was
    // given and nothing is checked.
    if (recording.length > 0 && !recording.frames.empty() && recording.frames.back().index >= recording.length) {
        lineNumber = 0;
        if (error) *error = "events after the end frame";
        return std::nullopt;
    }
    return recording;
}

std::optional<InputRecording> InputRecording::Load(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + file.string();
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string message;
    // Parse always gets a place for its message, so the file name can be put in front before it is
    // handed to the caller.
    auto recording = Parse(buffer.str(), &message);
    if (!recording && error) *error = file.string() + ": " + message;
    return recording;
}

bool InputRecording::Save(const std::filesystem::path& file, std::string* error) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << ToText();
    // Closing before the test flushes the buffer, so a write that fails only at that point, on a
    // full disk for instance, is still reported.
    out.close();
    if (!out) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// ---- recorder ----

InputRecorder::~InputRecorder() {
    // The subscribed handler holds this recorder's address and must not outlive it.
    if (handle != 0) Input::Unsubscribe(handle);
}

void InputRecorder::NoteFrameDelta(double delta) {
    // Does nothing outside a recording. The frame number must be counted from startFrame in the
    // same way as for events, or steps and events would land on different frames.
    if (handle != 0 && delta > 0) recording.SetDelta(Input::FrameIndex() - startFrame, delta);
}

void InputRecorder::Start(double step) {
    // Starting again while recording drops the old subscription first; otherwise both handlers
    // would run and each event would be stored twice. What was recorded so far is discarded.
    if (handle != 0) Input::Unsubscribe(handle);
    recording = InputRecording{};
    recording.screen = Input::ScreenSize();
    recording.step = step;
    startFrame = Input::FrameIndex();
    // The handler captures this, so the recorder has to stay at the same address until it
    // unsubscribes. startFrame is set beforehand because the handler subtracts it.
    handle = Input::SubscribeEvents([this](const InputEvent& applied) {
        // Devices are kept by name only: ids belong to this run.
        InputEvent event = applied;
        bool deviceEvent = event.type == InputEventType::DeviceAdded || event.type == InputEventType::DeviceRemoved;
        event.device = -1;
        // Clearing the default name lets the event go to the first device of its kind on replay.
        // Device events keep theirs, since FormatInputEvent cannot write them without a name.
        if (!deviceEvent && event.deviceName == DeviceKindName(event.Kind())) event.deviceName.clear();
        recording.Add(Input::FrameIndex() - startFrame, std::move(event));
    });
}

InputRecording InputRecorder::Stop() {
    if (handle != 0) {
        Input::Unsubscribe(handle);
        handle = 0;
        // Both the first and the current frame count: started at frame 100 and stopped at 103, the
        // length is 4. Quiet frames before the stop are kept this way.
        recording.length = Input::FrameIndex() - startFrame + 1;
    }
    // Hands over the recording and leaves an empty one behind, so a second Stop without a Start
    // returns an empty recording.
    return std::exchange(recording, InputRecording{});
}

// ---- replayer ----

InputReplayer::InputReplayer(InputRecording recording_) : recording(std::move(recording_)) {
    Vector2Int screen = Input::ScreenSize();
    // A different size only brings a warning, and positions are replayed as recorded. A width of 0
    // means the recording names no size, so there is nothing to compare.
    if (recording.screen.x > 0 && recording.screen != screen) {
        Log::Warning("Input replay recorded at another window size: " + std::to_string(recording.screen.x) + "x" +
                     std::to_string(recording.screen.y));
    }
}

void InputReplayer::ApplyNextFrame() {
    if (Finished()) return;
    // nextFrame is a position in the frames vector, while played is a frame number. With entries
    // for 0 and 3, the second and third calls apply nothing and the fourth applies entry 1.
    while (nextFrame < recording.frames.size() && recording.frames[nextFrame].index == played) {
        for (const auto& event : recording.frames[nextFrame].events) Input::Apply(event);
        ++nextFrame;
    }
    // Advances even when the frame had no entry, which keeps the gaps between events as long as
    // they were when recorded.
    ++played;
}

}  // namespace engine
