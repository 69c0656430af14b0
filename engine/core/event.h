// Multicast notifications: handlers are added and removed by the id that Add returns.
// Invoking calls a snapshot of the handlers, so a handler may add or remove handlers
// (a removed one that has not run yet in this call is skipped). Main thread only.
// Depends on the standard library only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    Id Add(Handler h) {
        Id id = ++lastId;
        entries.push_back({id, std::make_shared<Handler>(std::move(h))});
        return id;
    }
    void Remove(Id id) {
        entries.erase(std::remove_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; }),
                      entries.end());
    }
    void Clear() { entries.clear(); }
    size_t Count() const { return entries.size(); }

    void Invoke(Args... args) const {
        std::vector<Entry> snapshot = entries;
        for (const Entry& e : snapshot) {
            if (!Contains(e.id)) continue;
            (*e.handler)(args...);
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    bool Contains(Id id) const {
        return std::any_of(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
    }
    struct Entry {
        Id id;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> entries;
    Id lastId = 0;
};

}  // namespace engine
