// The seams between the dialogue runtime and the program that shows a conversation: the
// line and option views the program supplies, and the variable store the runtime reads
// and writes script variables through. The runtime owns no window, font or sound; it
// hands each line and each set of options to its views and waits for them to report
// back. Depends on the standard library only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine::dialogue {

// One line of a script, with its variables already substituted.
struct Line {
    std::string text;        // what is said, markup included (the views interpret it)
    std::string node;        // the node it belongs to
    int lineNumber = 0;      // 1-based line in the script file, for messages
};

// One choice of an option set. The index handed back to `onOptionSelected` is the
// option's position in the list the view was given (0-based).
struct Option {
    std::string text;
    bool enabled = true;     // false when its condition failed; a view may show it greyed out
};

// A line view: shows a line and calls `onLineFinished` once when the player is done
// with it. An option view also implements `RunOptions` and calls `onOptionSelected`
// once with the chosen index. The runtime waits for every view before it goes on.
class DialogueView {
public:
    virtual ~DialogueView() = default;
    virtual void DialogueStarted() {}
    virtual void RunLine(const Line& line, std::function<void()> onLineFinished) = 0;
    // Views that do not show options leave this alone; one view of a runner must take them.
    virtual bool HandlesOptions() const { return false; }
    virtual void RunOptions(const std::vector<Option>& options, std::function<void(int)> onOptionSelected) {
        (void)options;
        (void)onOptionSelected;
    }
    virtual void DialogueComplete() {}
};

// A script value: text, number or boolean. Numbers are 32-bit floats, as scripts need.
using Value = std::variant<std::string, float, bool>;

// What a variable lookup asks for: one type, or any of them.
enum class ValueType { Text, Number, Bool, Any };

// The store of script variables. Names include their leading "$" and compare exactly.
class VariableStorage {
public:
    virtual ~VariableStorage() = default;
    // The value under `name` if it holds the requested type (Any accepts all three).
    virtual bool TryGetValue(const std::string& name, ValueType type, Value& result) const = 0;
    virtual void SetValue(const std::string& name, const std::string& value) = 0;
    virtual void SetValue(const std::string& name, float value) = 0;
    virtual void SetValue(const std::string& name, bool value) = 0;
    virtual void Clear() = 0;
    virtual bool Contains(const std::string& name) const = 0;
    virtual void SetAllVariables(const std::map<std::string, float>& floats,
                                 const std::map<std::string, std::string>& strings,
                                 const std::map<std::string, bool>& bools, bool clear) = 0;
    // Keeps string literals from choosing the bool overload.
    void SetValue(const std::string& name, const char* value) { SetValue(name, std::string(value)); }
};

}  // namespace engine::dialogue
