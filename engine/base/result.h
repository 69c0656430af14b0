// The one result type for operations that can fail: a value or an Error, never both.
// Used by new code and across the network layer (client requests, server work); a
// callback that can fail is called once with a Result. Header-only and dependency-free,
// so the engine, the protocol library, the server and the game can all use it.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace engine {

// Why an operation failed. Kinds are coarse on purpose: callers branch on the kind and
// show or log the message.
enum class ErrorKind {
    Failed,       // the operation ran and did not succeed (bad data, I/O error, ...)
    Refused,      // the other side answered with a refusal (an HTTP error status, "false")
    Unreachable,  // no answer: connection failed, timed out, retries exhausted
    Cancelled,    // given up by our side before it finished (shutdown, owner gone)
    Invalid,      // the request itself was malformed and was never sent or run
};

const char* ToString(ErrorKind kind);

struct Error {
    ErrorKind kind = ErrorKind::Failed;
    std::string message;
    int status = 0;  // an HTTP status or another code from the far side; 0 when none
    int retryAfterSeconds = 0;  // when a refusal said to wait before trying again; 0 when it did not

    static Error Make(ErrorKind kind, std::string message, int status = 0) {
        return Error{kind, std::move(message), status};
    }
};

inline const char* ToString(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Failed: return "failed";
        case ErrorKind::Refused: return "refused";
        case ErrorKind::Unreachable: return "unreachable";
        case ErrorKind::Cancelled: return "cancelled";
        case ErrorKind::Invalid: return "invalid";
    }
    return "failed";
}

// Result<T> holds a T or an Error. Construct from a value, or from an Error (implicitly,
// so `return Error::Make(...)` works in a function returning Result<T>).
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : data(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : data(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return data.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(data); }
    const T& value() const& { assert(ok()); return std::get<0>(data); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(data)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const { assert(!ok()); return std::get<1>(data); }

    template <class U>
    T value_or(U&& fallback) const& {
        return ok() ? std::get<0>(data) : static_cast<T>(std::forward<U>(fallback));
    }

private:
    std::variant<T, Error> data;
};

// Success with no value, or an Error.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error e) : err(std::move(e)) {}

    bool ok() const { return !err.has_value(); }
    explicit operator bool() const { return ok(); }
    void value() const { assert(ok()); }
    const Error& error() const { assert(!ok()); return *err; }

private:
    std::optional<Error> err;
};

using Status = Result<void>;

}  // namespace engine

// Propagates a failure: `auto v = OVERPAINT_TRY(Parse(text));` inside a function that
// returns a Result. (A GNU statement expression, supported by g++ and clang.)
#define OVERPAINT_TRY(expr)                                  \
    ({                                                       \
        auto overpaint_try_result_ = (expr);                 \
        if (!overpaint_try_result_.ok())                     \
            return overpaint_try_result_.error();            \
        std::move(overpaint_try_result_).value();            \
    })
