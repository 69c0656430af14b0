// Multicast notifications: handlers are added and removed by the id that Add returns.
// Invoking calls a snapshot of the handlers, so a handler may add or remove handlers
// (a removed one that has not run yet in this call is skipped). Main thread only.
//
// A handler that captures an engine object should name that object as its owner
// (Add(owner, handler)): it is then skipped once the owner no longer resolves and
// dropped from the list, so a forgotten Remove can never call into a destroyed object.
// Remove still works for owner-bound handlers, to stop listening earlier.
// Depends on the standard library and ref.h (the generational handles) only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    Id Add(Handler h) { return Insert(ObjectId{}, false, std::move(h)); }
    // Bound to `owner`: never called after the owner is destroyed. An empty handle is an
    // owner that is already gone, so nothing is added and 0 is returned.
    Id Add(ObjectId owner, Handler h) {
        if (!ObjectRegistry::Resolve(owner)) return 0;
        return Insert(owner, true, std::move(h));
    }
    template <class T>
    Id Add(const Ref<T>& owner, Handler h) {
        return Add(owner.Id(), std::move(h));
    }
    void Remove(Id id) {
        entries.erase(std::remove_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; }),
                      entries.end());
    }
    void Clear() { entries.clear(); }
    // Handlers that can still be called: owner-bound ones whose owner has gone do not
    // count, even before an Add or Invoke drops them.
    size_t Count() const {
        return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [](const Entry& e) {
            return !e.bound || ObjectRegistry::Resolve(e.owner);
        }));
    }

    void Invoke(Args... args) const {
        DropOrphans();
        std::vector<Entry> snapshot = entries;
        for (const Entry& e : snapshot) {
            if (!Contains(e.id)) continue;
            // An owner destroyed by an earlier handler of this same call is skipped too.
            if (e.bound && !ObjectRegistry::Resolve(e.owner)) continue;
            (*e.handler)(args...);
        }
        DropOrphans();
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Entry {
        Id id;
        std::shared_ptr<Handler> handler;
        ObjectId owner;
        bool bound = false;
    };
    Id Insert(ObjectId owner, bool bound, Handler h) {
        // Dropping here too keeps an event that is rarely raised from collecting the
        // handlers of owners that came and went.
        DropOrphans();
        Id id = ++lastId;
        entries.push_back({id, std::make_shared<Handler>(std::move(h)), owner, bound});
        return id;
    }
    bool Contains(Id id) const {
        return std::any_of(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
    }
    void DropOrphans() const {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const Entry& e) { return e.bound && !ObjectRegistry::Resolve(e.owner); }),
                      entries.end());
    }
    // Mutable: raising an event may forget handlers whose owners are gone.
    mutable std::vector<Entry> entries;
    Id lastId = 0;
};

}  // namespace engine
