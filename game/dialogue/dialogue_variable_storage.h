// DialogueVariableStorage: the scene's store of script variables, which the dialogue
// runner reads and writes through and which characters fill just before a conversation
// (the weekly theme and its time left). Three maps, one per kind; a lookup tries text,
// then bool, then number, and never converts one kind into another. Nothing is saved:
// the values live as long as the scene. Main thread only. Depends on the dialogue
// runtime's variable seam and the engine's components.
#pragma once

#include <map>
#include <string>
#include <tuple>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/dialogue/dialogue_view.h"

namespace game {

class DialogueVariableStorage : public engine::Clonable<DialogueVariableStorage>,
                                public engine::dialogue::VariableStorage {
public:
    // The storage created last; game code writes variables through it.
    inline static engine::Ref<DialogueVariableStorage> instance;

    std::map<std::string, std::string> dialogueStrings;
    std::map<std::string, float> dialogueFloats;
    std::map<std::string, bool> dialogueBools;

    void Awake() override;
    void OnDestroy() override;

    using engine::dialogue::VariableStorage::SetValue;
    bool TryGetValue(const std::string& variableName, engine::dialogue::ValueType type,
                     engine::dialogue::Value& result) const override;
    void SetValue(const std::string& variableName, const std::string& stringValue) override;
    void SetValue(const std::string& variableName, float floatValue) override;
    void SetValue(const std::string& variableName, bool boolValue) override;
    void Clear() override;
    bool Contains(const std::string& variableName) const override;
    // Replaces the three maps with copies of these, whatever `clear` says.
    void SetAllVariables(const std::map<std::string, float>& floats, const std::map<std::string, std::string>& strings,
                         const std::map<std::string, bool>& bools, bool clear) override;
    // The maps themselves, not copies: floats, strings, bools.
    std::tuple<std::map<std::string, float>&, std::map<std::string, std::string>&, std::map<std::string, bool>&>
    GetAllVariables();
};

}  // namespace game
