// The scene's script variables. The lookup order (text, bool, number) decides what a name
// held in two maps reads as, so it is written out once here.
#include "game/dialogue/dialogue_variable_storage.h"

namespace game {

using engine::dialogue::Value;
using engine::dialogue::ValueType;

namespace {

// Keeps script variables in three maps, one for each kind of value, behind the runtime's storage
// interface. Writes go to the map of the value's own type. TryGetValue takes the first map that
// holds the name, lets Accepts compare the found kind with the requested one, and falls back to
// DefaultOf on a miss or a mismatch. Awake publishes the component through the static instance,
// which other code uses to reach it.
Value DefaultOf(ValueType type) {
    switch (type) {
        case ValueType::Number: return 0.0f;
        case ValueType::Bool: return false;
        case ValueType::Text:
        case ValueType::Any: break;
    }
    return std::string();
}

// Compares the kind actually held, without converting: a stored 1.0 is refused when a bool is
// asked for.
bool Accepts(ValueType type, const Value& value) {
    switch (type) {
        case ValueType::Any: return true;
        case ValueType::Text: return std::holds_alternative<std::string>(value);
        case ValueType::Number: return std::holds_alternative<float>(value);
        case ValueType::Bool: return std::holds_alternative<bool>(value);
    }
    return false;
}

}  // namespace

// A storage that wakes later replaces the earlier one here.
void DialogueVariableStorage::Awake() { instance = engine::Ref<DialogueVariableStorage>(this); }

void DialogueVariableStorage::OnDestroy() {
    // If a newer storage has taken over, its registration must survive the older one's
    // destruction.
    if (instance.Get() == this) instance = {};
}

// The first map holding the name settles the lookup, even if its kind is then refused. With "x"
// stored as text and also as the number 3, asking for a Number finds the text, returns false and
// gives 0.
bool DialogueVariableStorage::TryGetValue(const std::string& variableName, ValueType type, Value& result) const {
    Value found;
    bool hit = false;
    if (auto s = dialogueStrings.find(variableName); s != dialogueStrings.end()) {
        found = s->second;
        hit = true;
    } else if (auto b = dialogueBools.find(variableName); b != dialogueBools.end()) {
        found = b->second;
        hit = true;
    } else if (auto f = dialogueFloats.find(variableName); f != dialogueFloats.end()) {
        found = f->second;
        hit = true;
    }
    if (hit && Accepts(type, found)) {
        result = std::move(found);
        return true;
    }
    // The result is written on failure too, so a caller that ignores the return value gets an
    // empty value of the requested kind.
    result = DefaultOf(type);
    return false;
}

// Leaves entries of the same name in the other two maps alone; a text written here takes
// precedence over them in lookups.
void DialogueVariableStorage::SetValue(const std::string& variableName, const std::string& stringValue) {
    dialogueStrings[variableName] = stringValue;
}

void DialogueVariableStorage::SetValue(const std::string& variableName, float floatValue) {
    dialogueFloats[variableName] = floatValue;
}

void DialogueVariableStorage::SetValue(const std::string& variableName, bool boolValue) {
    dialogueBools[variableName] = boolValue;
}

void DialogueVariableStorage::Clear() {
    dialogueStrings.clear();
    dialogueFloats.clear();
    dialogueBools.clear();
}

bool DialogueVariableStorage::Contains(const std::string& variableName) const {
    return dialogueStrings.count(variableName) || dialogueBools.count(variableName) ||
           dialogueFloats.count(variableName);
}

void DialogueVariableStorage::SetAllVariables(const std::map<std::string, float>& floats,
                                              const std::map<std::string, std::string>& strings,
                                              const std::map<std::string, bool>& bools, bool clear) {
    (void)clear;  // the maps are replaced either way
    dialogueFloats = floats;
    dialogueStrings = strings;
    dialogueBools = bools;
}

std::tuple<std::map<std::string, float>&, std::map<std::string, std::string>&, std::map<std::string, bool>&>
DialogueVariableStorage::GetAllVariables() {
    // Changes made through these references alter the store directly, and they are valid only
    // while this component lives.
    return {dialogueFloats, dialogueStrings, dialogueBools};
}

}  // namespace game
