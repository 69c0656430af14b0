// A rebindable command: queries against the engine's input state, and the stored override.
#include "game/player/control_binding.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/input/input.h"
#include "game/settings/localizer.h"

namespace game {
namespace {

using engine::Input;
using engine::Key;

// Answers whether a command is held, pressed or released by combining its keys, required modifiers
// and bound device buttons, and keeps the player's rebind in the preferences store. Keys are
// queried from the input state at each call, while device buttons come from a resolved list that
// has to be rebuilt after the input paths change. Loading reads into a separate set of fields
// first, so a refused text leaves the binding untouched. Reverting goes back to the copies taken
// at construction.
bool AnyHeld(std::initializer_list<Key> list) {
    return std::any_of(list.begin(), list.end(), [](Key k) { return Input::GetKey(k); });
}

// The saved fields as read from a stored override, before they are applied.
struct SavedFields {
    std::vector<Key> keys;
    std::vector<std::string> inputPaths;
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// Reads an override member by member: a member that is missing keeps the binding's
// current value; a member we do not know, of the wrong type or naming a key code outside
// the numbering is dropped and named in `dropped`, and the valid ones still apply, so one
// bad member (say, from a later version) does not cost the player the rest of the
// rebind. Text that is no JSON object at all is refused whole (false, with `why`).
bool ReadOverride(const std::string& text, const ControlBinding& current, SavedFields& out, std::string& why,
                  std::vector<std::string>& dropped) {
    // The last two arguments pass no callback and turn exceptions off, so malformed text comes
    // back as a discarded value and does not throw.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        why = "not valid JSON";
        return false;
    }
    if (!j.is_object()) {
        why = "not a JSON object";
        return false;
    }
    // Starting from the current values is what lets a missing or dropped member keep its value.
    // The initialiser is positional, so it has to follow the field order of SavedFields; swapped
    // booleans would still compile.
    out = SavedFields{current.keys, current.inputPaths, current.shift, current.control, current.alt};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& name = it.key();
        if (name != "keys" && name != "inputPaths" && name != "shift" && name != "control" && name != "alt")
            dropped.push_back("unknown member \"" + name + "\"");
    }
    // The list is taken whole or not at all: [15, -1] keeps the current keys and reports one
    // fault. An empty array is valid and leaves the command without keys.
    if (auto it = j.find("keys"); it != j.end()) {
        std::vector<Key> keys;
        std::string fault = it->is_array() ? "" : "\"keys\" is not an array";
        if (fault.empty()) {
            for (const auto& k : *it) {
                // Read at full width: narrowing first would turn 2^32 + 15 into key 15.
                int64_t code = k.is_number_integer() ? k.get<int64_t>() : -1;
                // The range test comes before the cast, so the cast cannot lose bits. Entries that
                // are not integers, such as "15" or 15.0, arrive here as -1 and fail too.
                if (code < 0 || code > std::numeric_limits<int>::max() ||
                    !engine::IsValidKeyCode(static_cast<int>(code))) {
                    fault = "unknown key " + k.dump();
                    break;
                }
                keys.push_back(static_cast<Key>(code));
            }
        }
        if (fault.empty()) {
            out.keys = std::move(keys);
        } else {
            dropped.push_back(fault);
        }
    }
    // Paths are checked for type but not looked up, so a path for a gamepad that is not connected
    // survives loading.
    if (auto it = j.find("inputPaths"); it != j.end()) {
        std::vector<std::string> paths;
        std::string fault = it->is_array() ? "" : "\"inputPaths\" is not an array";
        if (fault.empty()) {
            for (const auto& p : *it) {
                if (!p.is_string()) {
                    fault = "input path " + p.dump() + " is not a string";
                    break;
                }
                paths.push_back(p.get<std::string>());
            }
        }
        if (fault.empty()) {
            out.inputPaths = std::move(paths);
        } else {
            dropped.push_back(fault);
        }
    }
    // Each name is paired with a pointer into the output, so one loop body serves all three flags.
    // The numbers 0 and 1 are not accepted as booleans.
    for (auto [name, field] : {std::pair{"shift", &out.shift}, std::pair{"control", &out.control},
                               std::pair{"alt", &out.alt}}) {
        auto it = j.find(name);
        if (it == j.end()) continue;
        if (!it->is_boolean()) {
            dropped.push_back(std::string("\"") + name + "\" is not a boolean");
            continue;
        }
        *field = it->get<bool>();
    }
    return true;
}

}  // namespace

ControlBinding::ControlBinding(Key key, std::string id_, bool shift_, bool control_, bool alt_)
    : ControlBinding(std::vector<Key>{key}, std::move(id_), shift_, control_, alt_) {}

// The list is copied into keys and then moved into originalKeys. Members initialise in declaration
// order, so keys must stay declared before originalKeys, or it would be copied from an emptied
// vector.
ControlBinding::ControlBinding(std::vector<Key> keys_, std::string id_, bool shift_, bool control_, bool alt_)
    : keys(keys_),
      originalKeys(std::move(keys_)),
      id(std::move(id_)),
      shift(shift_),
      originalShift(shift_),
      control(control_),
      originalControl(control_),
      alt(alt_),
      originalAlt(alt_) {}

// Either side of a modifier will do, but each required group needs its own key: with shift and
// control set, right Shift plus left Ctrl passes and Shift alone does not.
bool ControlBinding::CheckHoldKeys() const {
    if (shift && !AnyHeld({Key::LeftShift, Key::RightShift})) return false;
    if (control && !AnyHeld({Key::LeftCtrl, Key::RightCtrl, Key::LeftMeta, Key::RightMeta})) return false;
    if (alt && !AnyHeld({Key::LeftAlt, Key::RightAlt})) return false;
    return true;
}

// forceOn is tested first, so a touch button works without the modifiers. A bound gamepad button,
// in contrast, still needs them held.
bool ControlBinding::IsPressed() const {
    if (forceOn) return true;
    if (!CheckHoldKeys()) return false;
    if (Input::HasKeyboard() && std::any_of(keys.begin(), keys.end(), [](Key k) { return Input::GetKey(k); }))
        return true;
    return std::any_of(buttonControls.begin(), buttonControls.end(), [](auto b) { return Input::IsPressed(b); });
}

// Modifiers count as held, not as newly pressed: Ctrl down first and then Z triggers, Z down first
// and then Ctrl does not. While forceOn stays set, each call returns true, not just the first.
bool ControlBinding::WasPressed() const {
    if (forceOn) return true;
    if (!CheckHoldKeys()) return false;
    if (Input::HasKeyboard() && std::any_of(keys.begin(), keys.end(), [](Key k) { return Input::GetKeyDown(k); }))
        return true;
    return std::any_of(buttonControls.begin(), buttonControls.end(),
                       [](auto b) { return Input::WasPressedThisFrame(b); });
}

// Because modifiers are ignored, letting go of Shift before the key still reports the key's
// release.
bool ControlBinding::WasReleased() const {
    if (Input::HasKeyboard() && std::any_of(keys.begin(), keys.end(), [](Key k) { return Input::GetKeyUp(k); }))
        return true;
    return std::any_of(buttonControls.begin(), buttonControls.end(),
                       [](auto b) { return Input::WasReleasedThisFrame(b); });
}

std::string ControlBinding::Name() const { return Localizer::GetText(id); }

std::string ControlBinding::BindingsText() const {
    sb.clear();
    for (Key key : keys) {
        if (key == Key::LeftBracket) sb += "[";
        else if (key == Key::RightBracket) sb += "]";
        else sb += engine::KeyName(key);
        sb += ' ';
    }
    for (const auto& path : inputPaths) {
        sb += path;
        sb += ' ';
    }
    // Drops the separator after the last entry; with no keys and no paths there is none to drop
    // and the text is empty.
    if (!sb.empty()) sb.pop_back();
    return sb;
}

void ControlBinding::SetInputPaths(std::vector<std::string> newPaths) {
    inputPaths = std::move(newPaths);
    RefreshButtonControls();
}

void ControlBinding::RefreshButtonControls() {
    // The list is a snapshot of the devices connected now; one that connects later is missing
    // until this runs again. A path found on two gamepads adds both buttons, and one that matches
    // nothing stays in inputPaths.
    buttonControls.clear();
    for (const auto& path : inputPaths) {
        for (const auto& device : Input::Devices()) {
            auto button = Input::FindButton(device.id, path);
            if (button && std::find(buttonControls.begin(), buttonControls.end(), *button) == buttonControls.end())
                buttonControls.push_back(*button);
        }
    }
}

std::string ControlBinding::ToJson() const {
    nlohmann::ordered_json j;
    // The array is created before the loop so that a command without keys is stored as []. If the
    // member were left out, loading would keep the current keys.
    j["keys"] = nlohmann::ordered_json::array();
    for (Key k : keys) j["keys"].push_back(static_cast<int>(k));
    j["inputPaths"] = inputPaths;
    j["shift"] = shift;
    j["control"] = control;
    j["alt"] = alt;
    return j.dump();
}

void ControlBinding::SaveBindingOverride() const { engine::PlayerPrefs::SetString(SaveID(), ToJson()); }

void ControlBinding::LoadBindingOverride() {
    std::string key = SaveID();
    if (!engine::PlayerPrefs::HasKey(key)) return;
    SavedFields saved;
    std::string why;
    std::vector<std::string> dropped;
    if (!ReadOverride(engine::PlayerPrefs::GetString(key), *this, saved, why, dropped)) {
        engine::Log::Warning("Control override ignored, " + why + ": " + key);
        return;
    }
    for (const std::string& fault : dropped) engine::Log::Warning("Control override member ignored, " + fault + ": " + key);
    keys = std::move(saved.keys);
    inputPaths = std::move(saved.inputPaths);
    shift = saved.shift;
    control = saved.control;
    alt = saved.alt;
    // The paths were assigned directly, not through SetInputPaths, so the buttons have to be
    // resolved here.
    RefreshButtonControls();
}

void ControlBinding::RevertToOriginalBindings() {
    keys = originalKeys;
    shift = originalShift;
    control = originalControl;
    alt = originalAlt;
    inputPaths.clear();
    RefreshButtonControls();
    // Deleting the stored text makes the revert last: the next load finds no override and leaves
    // the defaults in place.
    engine::PlayerPrefs::DeleteKey(SaveID());
}

}  // namespace game
