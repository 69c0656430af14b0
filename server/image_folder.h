// Image bytes as files: <dir>/images/<first two hex digits>/<hash>.png. A file
// is written to a temporary name, flushed to disk, renamed, and its directory
// flushed, so an image is durable before anything refers to it. Folders are
// 0700 and files 0600 (temporary ones included): only the server reads them.
// Several processes may share the folder; a file's age is its write time.
//
// Must not depend on HTTP or the storage interface.
#pragma once

#include <string>

#include "server/image_backend.h"

namespace server {

class ImageFolder final : public ImageBackend {
public:
    // Makes <rootDir>/images when missing; throws filesystem_error when it cannot.
    explicit ImageFolder(std::string rootDir);

    bool Write(const std::string& hash, std::span<const uint8_t> bytes) override;
    std::optional<std::vector<uint8_t>> Read(const std::string& hash) override;
    bool Contains(const std::string& hash) override;
    bool Remove(const std::string& hash) override;
    std::vector<std::string> ImagesOlderThan(int64_t graceMs) override;
    int RemoveUnfinishedWrites(int64_t graceMs) override;

private:
    std::string PathOf(const std::string& hash) const;
    std::string root;
};

}  // namespace server
