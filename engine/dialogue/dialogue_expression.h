// Evaluation of script expressions: arithmetic, comparison, logic and text joining over
// the three value kinds, with variables read through a VariableStorage and calls handed
// to the caller. No value is ever converted to another kind, except that joining text
// with `+` writes the other operand out. Depends on the program's expression type only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/dialogue/dialogue_program.h"

namespace engine::dialogue {

// An evaluated value; empty for a variable that was never set (see docs/dialogue.md).
using MaybeValue = std::optional<Value>;

struct EvalResult {
    MaybeValue value;
    std::string error;  // empty when the evaluation worked
    bool Ok() const { return error.empty(); }
};

struct EvalContext {
    const VariableStorage* storage = nullptr;
    // Calls the function `name`; returns false with `error` set when it cannot.
    std::function<bool(const std::string& name, const std::vector<Value>& args, Value& result, std::string& error)>
        call;
};

EvalResult Evaluate(const Expr& expr, const EvalContext& context);

// How a value reads inside text: whole numbers without a decimal point, others in their
// shortest exact form, booleans as "true"/"false".
std::string FormatValue(const Value& value);

// "text", "number" or "bool", for messages.
const char* ValueKindName(const Value& value);

}  // namespace engine::dialogue
