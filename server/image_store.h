// Content-addressed image files on disk: an image is named by the SHA-256 of its
// bytes, under <dir>/images/<first two hex digits>/<hash>.png. Request text never
// becomes part of a path: only hashes made here (and checked to be 64 hex digits)
// do. A stored file is written to a temporary name, flushed to disk, renamed, and
// its directory flushed, so an image is durable before anything refers to it.
// Folders are 0700 and files 0600 (temporary ones included): only the server reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace server {

class ImageStore {
public:
    explicit ImageStore(std::string rootDir);

    // Stores the bytes (once per content) and returns their hash; nothing on an
    // I/O error.
    std::optional<std::string> Put(std::span<const uint8_t> bytes);
    std::optional<std::vector<uint8_t>> Get(const std::string& hash) const;
    bool Has(const std::string& hash) const;

    static bool IsValidHash(const std::string& hash);

private:
    std::string PathOf(const std::string& hash) const;
    std::string root;
};

}  // namespace server
