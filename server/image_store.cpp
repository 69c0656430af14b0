// Hashing, holds and sweeps over the image backend.
#include "server/image_store.h"

#include <stdexcept>
#include <unordered_set>

#include "server/image_folder.h"
#include "server/passwords.h"

namespace server {

// Names images by their digest, passes the bytes to a backend, and decides when an image may be
// removed. Put computes the hash itself, while the calls that take a hash from outside check its
// form before the backend sees it. The holds map counts the live Hold objects per hash under
// holdMutex, and both removal paths look at it under that same mutex. A Hold points back at its
// store, so the store must outlive it.
ImageStore::ImageStore(std::string rootDir) : backend(std::make_unique<ImageFolder>(std::move(rootDir))) {}

ImageStore::ImageStore(std::unique_ptr<ImageBackend> b) : backend(std::move(b)) {}

bool ImageStore::IsValidHash(const std::string& hash) {
    if (hash.size() != 64) return false;
    for (char c : hash) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool ImageStore::Has(const std::string& hash) const { return IsValidHash(hash) && backend->Contains(hash); }

ImageStore::Hold::Hold(Hold&& other) noexcept : store(other.store), hash(std::move(other.hash)) {
    // The source gives up its claim, so the count taken in Put is given back once and not twice.
    other.store = nullptr;
}

ImageStore::Hold& ImageStore::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        // The hold this object had is given back before it takes over the other one.
        Release();
        store = other.store;
        hash = std::move(other.hash);
        other.store = nullptr;
    }
    return *this;
}

ImageStore::Hold::~Hold() { Release(); }

void ImageStore::Hold::Release() {
    if (!store) return;
    std::lock_guard lock(store->holdMutex);
    auto it = store->holds.find(hash);
    // Two uploads of the same bytes make the count 2; the first release leaves 1 and the second
    // erases the entry. An entry in the map therefore means the hash is held, and the removals
    // need only test for presence.
    if (it != store->holds.end() && --it->second <= 0) store->holds.erase(it);
    store = nullptr;
}

bool ImageStore::RemoveUnreferenced(const std::string& hash,
                                    const std::function<bool(const std::string&)>& referenced) {
    if (!IsValidHash(hash)) return false;
    // Held across the check: an upload of the same bytes waits to take its hold,
    // then finds the image gone and writes it again.
    std::lock_guard lock(holdMutex);
    // `referenced` runs with holdMutex locked, so it must not release a Hold or call Put with one
    // on this store: the mutex is not recursive and the thread would wait for itself. It is not
    // called for a held hash.
    if (holds.count(hash) || referenced(hash)) return false;
    return backend->Remove(hash);
}

ImageSweep ImageStore::SweepLeftovers(const std::vector<std::string>& referenced, int64_t graceMs) {
    ImageSweep sweep;
    sweep.tempFiles = backend->RemoveUnfinishedWrites(graceMs);
    std::unordered_set<std::string> named(referenced.begin(), referenced.end());
    for (const std::string& hash : backend->ImagesOlderThan(graceMs)) {
        if (named.count(hash)) continue;
        // Locked for one image at a time, so uploads wait for a single removal and not for the
        // whole sweep.
        std::lock_guard lock(holdMutex);
        if (holds.count(hash)) continue;
        if (backend->Remove(hash)) ++sweep.orphans;
    }
    return sweep;
}

std::optional<std::string> ImageStore::Put(std::span<const uint8_t> bytes, Hold* hold) {
    std::string hash = Sha256Hex(bytes.data(), bytes.size());
    // The caller's earlier hold is dropped before the lock below is taken, since Release locks the
    // same mutex.
    if (hold) {
        *hold = Hold();
        std::lock_guard lock(holdMutex);
        ++holds[hash];
        hold->store = this;
        hold->hash = hash;
    }
    // On failure the caller still has the hold; it goes when that object is destroyed or reused.
    if (!backend->Write(hash, bytes)) return std::nullopt;
    return hash;
}

std::optional<std::vector<uint8_t>> ImageStore::Get(const std::string& hash) const {
    if (!IsValidHash(hash)) return std::nullopt;
    return backend->Read(hash);
}

int CopyMissingImages(ImageBackend& from, ImageBackend& to) {
    int copied = 0;
    // A grace of 0 lists what was written before this call. Images already in `to` are passed
    // over, so a run that threw halfway can be repeated and goes on with the rest.
    for (const std::string& hash : from.ImagesOlderThan(0)) {
        if (to.Contains(hash)) continue;
        auto bytes = from.Read(hash);
        // An image that has gone since the listing, or whose bytes no longer give its name, is
        // skipped and not counted.
        if (!bytes || Sha256Hex(bytes->data(), bytes->size()) != hash) continue;
        if (!to.Write(hash, *bytes)) throw std::runtime_error("cannot copy image " + hash.substr(0, 12));
        ++copied;
    }
    return copied;
}

std::optional<std::vector<uint8_t>> ImageStore::Cached(const std::string& hash) const {
    if (!IsValidHash(hash)) return std::nullopt;
    return backend->Cached(hash);
}

}  // namespace server
