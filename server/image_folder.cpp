// Durable writes with POSIX calls (fsync of the file and of its directory).
#include "server/image_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/base/private_files.h"

namespace server {
namespace {

namespace fs = std::filesystem;

// Keeps each image as one file whose path follows from its hash, and finds old files by walking
// the folder tree. Write fills a temporary file in the image's own folder and renames it over the
// final name, so a reader finds a whole image or none. The two age-based calls share one walk and
// tell images from leftovers by file name alone, so the names built in PathOf and Write must keep
// matching the patterns tested there. No lock is taken: threads share only the temporary-name
// counter, and processes only the folder.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        // write may accept only part of the data, so the loop goes on from there: 4 of 10 bytes
        // accepted leaves 6 at data + 4.
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // A signal came before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A new or renamed entry belongs to its directory, so flushing the file alone would not keep its
// name across a crash.
bool SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Sets apart the temporary names of threads in this process; the process id in the name does so
// between processes.
std::atomic<uint64_t> tempCounter{0};

bool IsHexHash(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Calls `visit(path, name)` for every regular file last written before `cutoff`.
template <class Visit>
void ForEachOlderFile(const std::string& dir, fs::file_time_type cutoff, Visit&& visit) {
    std::error_code ec;
    // increment overwrites ec, so an error on one file only skips that file, while a failed step
    // of the walk ends it.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        auto written = it->last_write_time(ec);
        if (ec || written > cutoff) continue;
        visit(it->path(), it->path().filename().string());
    }
}

fs::file_time_type CutoffFor(int64_t graceMs) {
    // A grace of 60000 puts the cutoff one minute ago; 0 puts it at the present moment.
    return fs::file_time_type::clock::now() - std::chrono::milliseconds(graceMs);
}

}  // namespace

ImageFolder::ImageFolder(std::string rootDir) : root(std::move(rootDir)) {
    std::error_code ec;
    fs::path images = fs::path(root) / "images";
    if (!engine::CreatePrivateDirectories(root, ec) || !engine::PreparePrivateDirectory(images, ec))
        throw fs::filesystem_error("cannot make the image folder", images, ec);
}

std::string ImageFolder::PathOf(const std::string& hash) const {
    // A hash starting "ab12" lands in images/ab/. Write builds the same folder by itself, so the
    // two must change together.
    return root + "/images/" + hash.substr(0, 2) + "/" + hash + ".png";
}

bool ImageFolder::Contains(const std::string& hash) { return fs::exists(PathOf(hash)); }

bool ImageFolder::Remove(const std::string& hash) {
    std::error_code ec;
    return fs::remove(PathOf(hash), ec);
}

std::vector<std::string> ImageFolder::ImagesOlderThan(int64_t graceMs) {
    std::vector<std::string> found;
    ForEachOlderFile(root + "/images", CutoffFor(graceMs), [&](const fs::path&, const std::string& name) {
        // 64 digits plus ".png" make 68 characters. Temporary names start with a dot and are
        // longer, so they never pass as images.
        if (name.size() == 68 && name.compare(64, 4, ".png") == 0 && IsHexHash(name.substr(0, 64)))
            found.push_back(name.substr(0, 64));
    });
    return found;
}

int ImageFolder::RemoveUnfinishedWrites(int64_t graceMs) {
    // Paths are gathered first and removed after the walk, so the tree does not change under the
    // iterator.
    std::vector<fs::path> doomed;
    ForEachOlderFile(root + "/images", CutoffFor(graceMs), [&](const fs::path& path, const std::string& name) {
        if (name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0)
            doomed.push_back(path);
    });
    int removed = 0;
    std::error_code ec;
    for (const fs::path& path : doomed) removed += fs::remove(path, ec) ? 1 : 0;
    return removed;
}

bool ImageFolder::Write(const std::string& hash, std::span<const uint8_t> bytes) {
    std::string dir = root + "/images/" + hash.substr(0, 2);
    std::string path = PathOf(hash);
    std::error_code ec;
    // The name stands for the content, so an equal size is taken as already stored and only the
    // write time is renewed. A different size, or a failed size query, leads to a full rewrite.
    if (fs::exists(path, ec) && fs::file_size(path, ec) == bytes.size()) {
        // Freshly written as far as another process's start-up sweep can tell.
        fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
        return true;
    }
    engine::PreparePrivateDirectory(dir, ec);
    // The temporary file sits beside its target because rename replaces a file in one step only
    // within one file system.
    std::string temp = dir + "/." + hash + "." + std::to_string(::getpid()) + "." +
                       std::to_string(tempCounter.fetch_add(1)) + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, engine::PRIVATE_FILE_MODE);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is closed even when the write or
    // flush failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The first flush keeps the renamed file's entry, the second the entry of the two-digit
    // folder, which may be new.
    return SyncDirectory(dir) && SyncDirectory(root + "/images");
}

std::optional<std::vector<uint8_t>> ImageFolder::Read(const std::string& hash) {
    std::ifstream in(PathOf(hash), std::ios::binary);
    if (!in) return std::nullopt;
    // An empty file gives an empty vector, not nullopt. The extra parentheses keep this from being
    // parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes;
}

}  // namespace server
