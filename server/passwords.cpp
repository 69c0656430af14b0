// libsodium wrappers.
#include "server/passwords.h"

#include <sodium.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace server {

// Wraps libsodium for password hashes, random values and digests, with hex text as the common
// output form. The functions that need the library started call EnsureSodium first, so callers
// need no set-up step. Password hashing and checking also take a slot from one process-wide
// counter and wait while none is free; the digests and random values do not. DummyPasswordHash
// builds on HashPassword and RandomHex and keeps its results for the life of the process.
void EnsureSodium() {
    // A function-local static is initialised by one thread while others wait; if it throws, the
    // next call tries again.
    static const bool ready = [] {
        // sodium_init returns 1 when the library is already running, so only a negative result is
        // a failure.
        if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
        return true;
    }();
    (void)ready;
}

std::string ToHex(const unsigned char* bytes, size_t size) {
    // sodium_bin2hex also writes a terminating zero: 2 bytes need room for 5 characters, and the
    // last is dropped below.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

namespace {

// Hashing takes a core and 19 MiB or more: the handler pool has many threads
// (most waiting on commits), so at most one hash per core runs at a time.
class HashSlots {
public:
    // hardware_concurrency may return 0 when the count is unknown; without the minimum of 1 every
    // caller would wait forever.
    HashSlots() : free(static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))) {}
    void Take() {
        std::unique_lock lock(mutex);
        // The condition is tested again after each wake-up, as a wait can end without a
        // notification or another thread may have taken the slot.
        freed.wait(lock, [&] { return free > 0; });
        --free;
    }
    void Give() {
        {
            std::lock_guard lock(mutex);
            ++free;
        }
        // Notified after the lock is released, so the woken thread does not run straight into it.
        freed.notify_one();
    }

private:
    std::mutex mutex;
    std::condition_variable freed;
    int free;
};

// Ties a slot to a scope, so it is given back on each way out, early returns and exceptions
// included.
class HashSlot {
public:
    HashSlot() { Slots().Take(); }
    ~HashSlot() { Slots().Give(); }
    HashSlot(const HashSlot&) = delete;
    HashSlot& operator=(const HashSlot&) = delete;

private:
    static HashSlots& Slots() {
        static HashSlots slots;
        return slots;
    }
};

}  // namespace

std::optional<std::string> HashPassword(const std::string& password, unsigned long long opsLimit,
                                        size_t memoryBytes) {
    EnsureSodium();
    HashSlot slot;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), opsLimit, memoryBytes,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return std::string(out);
}

bool VerifyPassword(const std::string& hash, const std::string& password) {
    EnsureSodium();
    // HashPassword's output fits in crypto_pwhash_STRBYTES with its terminator, so a longer string
    // cannot be one. Such input is turned away before it waits for a slot.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    HashSlot slot;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

const std::string& DummyPasswordHash(unsigned long long opsLimit, size_t memoryBytes) {
    static std::mutex mutex;
    static std::map<std::pair<unsigned long long, size_t>, std::string> hashes;
    // Held while hashing, so callers asking for the same cost at once wait for one result instead
    // of each computing it.
    std::lock_guard lock(mutex);
    auto& hash = hashes[{opsLimit, memoryBytes}];
    if (hash.empty()) hash = HashPassword(RandomHex(16), opsLimit, memoryBytes).value_or("");
    // The reference stays valid after the lock is gone, because adding entries to a std::map does
    // not move the existing ones.
    return hash;
}

std::string RandomHex(size_t bytes) {
    EnsureSodium();
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    return ToHex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

std::string HashToken(const std::string& token) {
    EnsureSodium();
    unsigned char digest[32];
    // The null key of length 0 selects the unkeyed digest; 32 bytes become 64 hex characters.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    return ToHex(digest, sizeof digest);
}

// The result is 64 lower-case digits, the form ImageStore::IsValidHash accepts.
std::string Sha256Hex(const void* data, size_t size) {
    EnsureSodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, static_cast<const unsigned char*>(data), size);
    return ToHex(digest, sizeof digest);
}

bool ConstantTimeEquals(const std::string& a, const std::string& b) {
    // sodium_memcmp reads the same number of bytes from both sides, so the lengths must match
    // first.
    if (a.size() != b.size()) return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace server
