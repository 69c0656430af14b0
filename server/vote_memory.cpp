// A vote found only in the shared set is copied into this process's memory,
// so it is asked of the shared set once.
#include "server/vote_memory.h"

#include "server/passwords.h"

namespace server {

std::string VoteMemory::Digest(const std::string& kind, const std::string& paintingId, const std::string& voter) {
    std::string text = kind + '\n' + paintingId + '\n' + voter;
    return Sha256Hex(text.data(), text.size()).substr(0, 32);
}

bool VoteMemory::KnownInProcess(const std::string& digest, int64_t nowMs) {
    std::lock_guard lock(mutex);
    for (auto* generation : {&recent, &older}) {
        auto it = generation->find(digest);
        if (it == generation->end()) continue;
        if (it->second == 0 || nowMs < it->second) return true;
        generation->erase(it);
    }
    return false;
}

void VoteMemory::RememberHere(const std::string& digest, int64_t expiresMs) {
    std::lock_guard lock(mutex);
    if (recent.size() >= capacity / 2) {
        older = std::move(recent);
        recent.clear();
    }
    recent[digest] = expiresMs;
}

bool VoteMemory::Known(const std::string& digest, int64_t nowMs) {
    if (capacity == 0) return false;
    if (KnownInProcess(digest, nowMs)) return true;
    // A lifetime is not shared back: an entry from elsewhere lives here as
    // long as a short-lived one would.
    if (shared && shared->Known(digest)) {
        RememberHere(digest, nowMs + 60 * 1000);
        return true;
    }
    return false;
}

void VoteMemory::Remember(const std::string& digest, int64_t nowMs, int64_t lifetimeMs) {
    if (capacity == 0) return;
    RememberHere(digest, lifetimeMs > 0 ? nowMs + lifetimeMs : 0);
    if (shared) shared->Remember(digest, lifetimeMs);
}

}  // namespace server
