// Expression evaluation for the dialogue runner. Kept apart from the runner so that the
// parser's fuzz target and the tests can evaluate without a conversation. Depends on the
// program's types and the standard library only.
#include "engine/dialogue/dialogue_expression.h"

#include <charconv>
#include <cmath>

namespace engine::dialogue {

namespace {

// Gives the empty value of the same kind as `other`: "" for text, false for a bool, 0 for a
// number.
Value DefaultLike(const Value& other) {
    if (std::holds_alternative<std::string>(other)) return std::string();
    if (std::holds_alternative<bool>(other)) return false;
    return 0.0f;
}

// The message must not be empty, because EvalResult::Ok() takes an empty error for success.
EvalResult Fail(const Expr& e, std::string message) {
    EvalResult r;
    r.error = std::move(message);
    (void)e;
    return r;
}

EvalResult Ok(Value v) {
    EvalResult r;
    r.value = std::move(v);
    return r;
}

std::string Mismatch(const std::string& op, const Value& a, const Value& b) {
    return "cannot apply '" + op + "' to " + ValueKindName(a) + " and " + ValueKindName(b);
}

EvalResult EvaluateBinary(const Expr& e, const EvalContext& ctx) {
    const std::string& op = e.name;
    EvalResult left = Evaluate(*e.operands[0], ctx);
    if (!left.Ok()) return left;
    if (op == "and" || op == "or") {
        // An unset variable counts as false in logic, whatever stands on the other side.
        Value l = left.value.value_or(Value(false));
        if (!std::holds_alternative<bool>(l)) return Fail(e, "'" + op + "' needs booleans, not " + ValueKindName(l));
        bool lb = std::get<bool>(l);
        // When the left side settles the answer, the right side is not evaluated: its calls do not
        // run and its kind goes unchecked. `false and 3` is false, while `true and 3` is an error.
        if (op == "and" && !lb) return Ok(false);
        if (op == "or" && lb) return Ok(true);
        EvalResult right = Evaluate(*e.operands[1], ctx);
        if (!right.Ok()) return right;
        Value r = right.value.value_or(Value(false));
        if (!std::holds_alternative<bool>(r)) return Fail(e, "'" + op + "' needs booleans, not " + ValueKindName(r));
        return Ok(std::get<bool>(r));
    }
    EvalResult right = Evaluate(*e.operands[1], ctx);
    if (!right.Ok()) return right;
    // A variable never set takes the other side's kind, at its empty value.
    Value l, r;
    // With $gold unset, `$gold + 5` becomes 0 + 5 = 5; with $name unset, `$name + "x"` joins ""
    // and "x".
    if (left.value && right.value) {
        l = *left.value;
        r = *right.value;
    } else if (left.value) {
        l = *left.value;
        r = DefaultLike(l);
    } else if (right.value) {
        r = *right.value;
        l = DefaultLike(r);
    } else {
        // Two unset variables meet as numbers, so `$a == $b` is true when neither was set.
        l = 0.0f;
        r = 0.0f;
    }
    // Values of different kinds are unequal rather than an error: `"1" == 1` is false.
    if (op == "==") return Ok(l == r);
    if (op == "!=") return Ok(l != r);
    bool lText = std::holds_alternative<std::string>(l), rText = std::holds_alternative<std::string>(r);
    // One text side is enough: `"Gold: " + 5` gives "Gold: 5".
    if (op == "+" && (lText || rText)) return Ok(FormatValue(l) + FormatValue(r));
    if (op == "<" || op == "<=" || op == ">" || op == ">=") {
        int cmp;
        if (lText && rText) {
            // Text is ordered by character code, not by alphabet, so "Z" comes before "a".
            cmp = std::get<std::string>(l).compare(std::get<std::string>(r));
        } else if (std::holds_alternative<float>(l) && std::holds_alternative<float>(r)) {
            float a = std::get<float>(l), b = std::get<float>(r);
            cmp = a < b ? -1 : (a > b ? 1 : 0);
            // With a NaN neither test above holds and cmp is 0, which would make `<=` and `>=`
            // true; every ordering with a NaN is false instead.
            if (std::isnan(a) || std::isnan(b)) return Ok(false);
        } else {
            // Booleans have no order, and mixed kinds are not converted, so both end here.
            return Fail(e, Mismatch(op, l, r));
        }
        if (op == "<") return Ok(cmp < 0);
        if (op == "<=") return Ok(cmp <= 0);
        if (op == ">") return Ok(cmp > 0);
        return Ok(cmp >= 0);
    }
    if (!std::holds_alternative<float>(l) || !std::holds_alternative<float>(r)) return Fail(e, Mismatch(op, l, r));
    float a = std::get<float>(l), b = std::get<float>(r);
    if (op == "+") return Ok(a + b);
    if (op == "-") return Ok(a - b);
    if (op == "*") return Ok(a * b);
    // Negative zero equals 0.0f too, so neither `/` nor `%` goes on with a zero divisor.
    if ((op == "/" || op == "%") && b == 0.0f) return Fail(e, "division by zero");
    if (op == "/") return Ok(a / b);
    // The result takes the sign of the left side: -7 % 3 is -1.
    if (op == "%") return Ok(std::fmod(a, b));
    return Fail(e, "unknown operator '" + op + "'");
}

}  // namespace

const char* ValueKindName(const Value& value) {
    if (std::holds_alternative<std::string>(value)) return "text";
    if (std::holds_alternative<bool>(value)) return "bool";
    return "number";
}

std::string FormatValue(const Value& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    float f = std::get<float>(value);
    // to_chars picks the shorter notation and would write 100000 as "1e+05", so whole numbers
    // below a billion go through an integer. The range test also keeps the cast within what a long
    // long can hold.
    if (std::isfinite(f) && std::fabs(f) < 1e9f && f == std::trunc(f)) {
        long long whole = static_cast<long long>(f);
        return std::to_string(whole);
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, res.ptr);
}

EvalResult Evaluate(const Expr& e, const EvalContext& ctx) {
    switch (e.kind) {
        case Expr::Kind::Literal: return Ok(e.value);
        case Expr::Kind::Variable: {
            Value v;
            // No storage at all is treated like a variable that was never set.
            if (ctx.storage && ctx.storage->TryGetValue(e.name, ValueType::Any, v)) return Ok(v);
            // An empty value without an error is a success; the operator or call that uses it
            // decides what it means.
            return EvalResult{};  // never set
        }
        case Expr::Kind::Unary: {
            EvalResult operand = Evaluate(*e.operands[0], ctx);
            if (!operand.Ok()) return operand;
            if (e.name == "not") {
                // An unset variable counts as false, so `not $seen` is true until $seen is set.
                Value v = operand.value.value_or(Value(false));
                if (!std::holds_alternative<bool>(v))
                    return Fail(e, std::string("'not' needs a bool, not ") + ValueKindName(v));
                return Ok(!std::get<bool>(v));
            }
            Value v = operand.value.value_or(Value(0.0f));
            if (!std::holds_alternative<float>(v))
                return Fail(e, std::string("'-' needs a number, not ") + ValueKindName(v));
            return Ok(-std::get<float>(v));
        }
        case Expr::Kind::Binary: return EvaluateBinary(e, ctx);
        case Expr::Kind::Call: {
            std::vector<Value> args;
            for (const ExprPtr& a : e.operands) {
                EvalResult r = Evaluate(*a, ctx);
                if (!r.Ok()) return r;
                // An operator can borrow a kind from its other side, but an argument has nothing
                // to borrow from, so an unset one is an error.
                if (!r.value) return Fail(e, "an argument of " + e.name + "() was never set");
                args.push_back(*r.value);
            }
            if (!ctx.call) return Fail(e, "unknown function " + e.name + "()");
            Value result;
            std::string error;
            // A callee that fails without a message still needs a non-empty error here, or the
            // result would pass for a success.
            if (!ctx.call(e.name, args, result, error))
                return Fail(e, error.empty() ? "unknown function " + e.name + "()" : error);
            return Ok(result);
        }
    }
    return Fail(e, "bad expression");
}

}  // namespace engine::dialogue
