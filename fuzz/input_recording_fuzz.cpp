// Fuzzes the input recording text format (files a person may write by hand and pass
// to "--replay"): a text that parses must write back as text that parses to the same
// recording, since a replay has to reproduce the recorded input exactly; a text that
// does not parse must say why. Depends on the engine's input module.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/input/input_recording.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), data ? size : 0);
    std::string error;
    auto recording = engine::InputRecording::Parse(text, &error);
    if (!recording) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    for (size_t i = 1; i < recording->frames.size(); ++i)
        FUZZ_CHECK(recording->frames[i - 1].index < recording->frames[i].index);
    std::string written = recording->ToText();
    auto again = engine::InputRecording::Parse(written, &error);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->ToText() == written);
    FUZZ_CHECK(again->FrameCount() == recording->FrameCount());
    return 0;
}
