// Where the bytes of content-addressed images are kept: a folder on disk
// (ImageFolder) or a database table several server processes share. The image
// store (image_store.h) hashes, holds and sweeps on top of any of them; a
// backend only keeps bytes under a hash it is given, already checked to be 64
// lower-case hex digits.
//
// Must not depend on HTTP, the storage interface or the image store.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace server {

class ImageBackend {
public:
    virtual ~ImageBackend() = default;
    // Keeps the bytes under `hash` (once per content) and marks them written
    // now, so a sweep elsewhere spares them; false on an I/O error.
    virtual bool Write(const std::string& hash, std::span<const uint8_t> bytes) = 0;
    virtual std::optional<std::vector<uint8_t>> Read(const std::string& hash) = 0;
    virtual bool Contains(const std::string& hash) = 0;
    // True when something was removed.
    virtual bool Remove(const std::string& hash) = 0;
    // Images last written more than `graceMs` ago.
    virtual std::vector<std::string> ImagesOlderThan(int64_t graceMs) = 0;
    // Removes what unfinished writes left behind, when older than `graceMs`; how many.
    virtual int RemoveUnfinishedWrites(int64_t /*graceMs*/) { return 0; }
    // False when a read may wait on another machine: then only what is
    // already in memory (Cached) is served from a connection thread.
    virtual bool ReadsAreLocal() const { return true; }
    virtual std::optional<std::vector<uint8_t>> Cached(const std::string& /*hash*/) { return std::nullopt; }
};

}  // namespace server
