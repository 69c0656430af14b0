// The host's commands that work on the store directly, not over the network:
// weekly themes, sample paintings and moderation (reported paintings, hidden
// or not, with the counts of reports from accounts and anonymous ones). Output goes to `out`, problems
// to `err`; each returns the process exit code.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "server/image_store.h"
#include "server/storage.h"

namespace server {

int AdminThemeAdd(Storage& storage, const std::string& id, int64_t startMs, int64_t endMs, std::ostream& out,
                  std::ostream& err);
int AdminThemeList(Storage& storage, std::ostream& out);
int AdminSeed(Storage& storage, ImageStore& images, int count, std::ostream& out, std::ostream& err);
int AdminModerationList(Storage& storage, std::ostream& out);
int AdminModerationRestore(Storage& storage, const std::string& id, std::ostream& out, std::ostream& err);

}  // namespace server
