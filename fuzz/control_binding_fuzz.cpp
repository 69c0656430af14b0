// Fuzzes the reading of a stored control override (the JSON kept in the preferences
// under "<id>_control_override"), which a player or another program may have edited.
// A text that is ignored leaves the binding as it was; members that are not valid are
// dropped one by one; keys that are applied must be exactly what the text says (its key
// codes as written, not some other key); and what is applied must write back as a text
// that applies to the same binding. Preferences are kept in memory;
// warnings go nowhere. Depends on the game's control bindings and the engine's
// preferences and log.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "fuzz/fuzz_check.h"
#include "game/player/control_binding.h"

namespace {

game::ControlBinding DefaultBinding() {
    return game::ControlBinding({engine::Key::Z, engine::Key::U}, "undo", false, true, false);
}

bool SameSavedFields(const game::ControlBinding& a, const game::ControlBinding& b) {
    return a.keys == b.keys && a.inputPaths == b.inputPaths && a.shift == b.shift && a.control == b.control &&
           a.alt == b.alt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        engine::PlayerPrefs::UseInMemory();
        engine::Log::SetSink([](const engine::LogEntry&) {});
        return true;
    }();
    (void)ready;
    std::string text(reinterpret_cast<const char*>(data), data ? size : 0);

    game::ControlBinding binding = DefaultBinding();
    engine::PlayerPrefs::SetString(binding.SaveID(), text);
    binding.LoadBindingOverride();
    const game::ControlBinding untouched = DefaultBinding();
    if (SameSavedFields(binding, untouched)) return 0;

    // Applied: the keys are the numbers written, one for one.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    FUZZ_CHECK(j.is_object());
    if (auto keys = j.find("keys"); keys != j.end() && binding.keys != untouched.keys) {
        FUZZ_CHECK(keys->is_array() && keys->size() == binding.keys.size());
        for (size_t i = 0; i < binding.keys.size(); ++i) {
            const auto& k = (*keys)[i];
            FUZZ_CHECK(static_cast<int64_t>(binding.keys[i]) == k.get<int64_t>());
        }
    }

    // And what it writes back applies to a fresh binding as the same fields.
    engine::PlayerPrefs::SetString(binding.SaveID(), binding.ToJson());
    game::ControlBinding reread = DefaultBinding();
    reread.LoadBindingOverride();
    FUZZ_CHECK(SameSavedFields(reread, binding));
    engine::PlayerPrefs::DeleteKey(binding.SaveID());
    return 0;
}
