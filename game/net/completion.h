// The callback of a server call that can fail: called exactly once with a Result. Copies
// share that one call: the first goes through and later ones are ignored; when the last
// copy goes away uncalled (the routine holding it was stopped, its host destroyed) it is
// called with Cancelled right then, so a caller waiting on it always hears an end. The
// constructor is explicit, so a plain lambda never picks a Completion overload over an
// older success-only callback by accident. Depends on the result type and the engine log.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/result.h"
#include "engine/core/log.h"

namespace game {

template <class T>
class Completion {
public:
    using Function = std::function<void(engine::Result<T>)>;

    Completion() = default;
    explicit Completion(Function fn) : state(fn ? std::make_shared<State>(std::move(fn)) : nullptr) {}

    void operator()(engine::Result<T> result) const {
        if (state) state->Call(std::move(result));
    }
    // True while nobody has called it yet (and it has a callback at all).
    bool Pending() const { return state && state->fn; }

private:
    struct State {
        explicit State(Function f) : fn(std::move(f)) {}
        State(const State&) = delete;
        State& operator=(const State&) = delete;
        ~State() {
            if (!fn) return;
            // A destructor must not throw: what the callback throws ends here.
            try {
                Call(engine::Error::Make(engine::ErrorKind::Cancelled, "cancelled"));
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("exception in a cancelled call's callback: ") + e.what());
            } catch (...) {
                engine::Log::Error("unknown exception in a cancelled call's callback");
            }
        }
        void Call(engine::Result<T> result) {
            if (!fn) return;
            Function once = std::move(fn);
            fn = nullptr;
            once(std::move(result));
        }
        Function fn;
    };
    std::shared_ptr<State> state;
};

}  // namespace game
