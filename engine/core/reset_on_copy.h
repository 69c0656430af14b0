// ResetOnCopy<T>: a member that a copy does not inherit. Components are cloned by their
// implicit copy constructor (see Clonable in component.h), which copies every field, so
// that a setting added later is cloned without anyone remembering to. What must not be
// copied (voices, physics bodies, subscriptions, routines, event listeners, caches, what
// the component built for itself at run time) is declared as ResetOnCopy: the copy
// starts from T's default state, as a freshly made component would. Plain values are
// grouped in a struct: `struct Runtime { ... }; ResetOnCopy<Runtime> runtime;`.
// Depends on the standard library only.
#pragma once

#include <type_traits>

namespace engine {

template <class T>
class ResetOnCopy : public T {
    static_assert(std::is_class_v<T>, "wrap plain values in a struct");

public:
    using T::T;
    using T::operator=;
    ResetOnCopy() = default;
    ResetOnCopy(const ResetOnCopy&) : T() {}
    // Assigning a whole component is not supported (Component's is deleted); assigning
    // the wrapped value goes through T's own operators.
    ResetOnCopy& operator=(const ResetOnCopy&) = delete;
};

}  // namespace engine
