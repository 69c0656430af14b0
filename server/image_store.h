// Content-addressed images: an image is named by the SHA-256 of its bytes and
// kept by a backend (image_backend.h): files under <dir>/images by default, or a
// table every server process on one database shares. Request text never becomes
// a name: only hashes made here (and checked to be 64 hex digits) do. A backend
// makes an image durable before Put returns, so before anything refers to it.
//
// Images are shared by content, so one may only go once no row names it. An
// upload holds its hash (Hold) from before the file is looked at until its row
// is written, and a removal in this process leaves held hashes alone. Across
// processes only the age of an image protects it: the start-up sweep spares what
// is younger than its grace.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/image_backend.h"

namespace server {

struct ImageSweep {
    int tempFiles = 0;  // unfinished writes removed
    int orphans = 0;    // images no row named, removed
};

class ImageStore {
public:
    // Keeps a hash from removal while it lives; empty when default-made.
    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold();

    private:
        friend class ImageStore;
        void Release();
        ImageStore* store = nullptr;
        std::string hash;
    };

    // Files under <rootDir>/images (image_folder.h).
    explicit ImageStore(std::string rootDir);
    explicit ImageStore(std::unique_ptr<ImageBackend> backend);
    ImageStore(const ImageStore&) = delete;
    ImageStore& operator=(const ImageStore&) = delete;

    // Stores the bytes (once per content) and returns their hash; nothing on an
    // I/O error. With `hold`, the hash is held from before the file is looked at.
    std::optional<std::string> Put(std::span<const uint8_t> bytes, Hold* hold = nullptr);
    std::optional<std::vector<uint8_t>> Get(const std::string& hash) const;
    bool Has(const std::string& hash) const;
    // False when Get may wait on another machine (a database); then Cached
    // gives what is already in memory, and nothing there says "ask Get".
    bool ReadsAreLocal() const { return backend->ReadsAreLocal(); }
    std::optional<std::vector<uint8_t>> Cached(const std::string& hash) const;

    // Deletes the image unless it is held or `referenced(hash)` says a row names
    // it; the check and the deletion happen with new holds waiting. True when deleted.
    bool RemoveUnreferenced(const std::string& hash, const std::function<bool(const std::string&)>& referenced);
    // Removes temporary files of writes that never finished and images whose hash
    // is not in `referenced`, both only when last written more than `graceMs` ago.
    ImageSweep SweepLeftovers(const std::vector<std::string>& referenced, int64_t graceMs);

    static bool IsValidHash(const std::string& hash);

private:
    std::unique_ptr<ImageBackend> backend;
    std::mutex holdMutex;
    std::unordered_map<std::string, int> holds;
};

// Copies every image of `from` that `to` lacks and whose bytes still match
// their hash (moving a host's images into a shared backend); how many were
// copied. Throws on an I/O error.
int CopyMissingImages(ImageBackend& from, ImageBackend& to);

}  // namespace server
