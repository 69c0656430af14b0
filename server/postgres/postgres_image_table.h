// Image bytes in a PostgreSQL table ("images": hash, bytes, when last written),
// so every server process on one database serves every image without a shared
// disk, and one backup of the database holds the whole gallery. Images never
// change under their hash, so each process keeps the ones it served lately in
// memory (up to a byte budget) and asks the database once per image.
//
// Must not depend on HTTP, the storage interface or the image store.
#pragma once

#include <memory>
#include <string>

#include "server/image_backend.h"

namespace server {

// Connects with `conninfo` (libpq syntax) and makes the table when missing;
// throws SqlError when it cannot. `cacheBytes`: the memory budget of served images.
std::unique_ptr<ImageBackend> MakePostgresImageTable(const std::string& conninfo,
                                                     size_t cacheBytes = 64 * 1024 * 1024);

}  // namespace server
