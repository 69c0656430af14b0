// Durable writes with POSIX calls (fsync of the file and of its directory). Folders
// are 0700 and files 0600: the server reads them back itself.
#include "server/image_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "engine/base/private_files.h"
#include "server/passwords.h"

namespace server {
namespace {

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::atomic<uint64_t> tempCounter{0};

}  // namespace

ImageStore::ImageStore(std::string rootDir) : root(std::move(rootDir)) {
    std::error_code ec;
    std::filesystem::path images = std::filesystem::path(root) / "images";
    if (!engine::CreatePrivateDirectories(root, ec) || !engine::PreparePrivateDirectory(images, ec))
        throw std::filesystem::filesystem_error("cannot make the image folder", images, ec);
}

bool ImageStore::IsValidHash(const std::string& hash) {
    if (hash.size() != 64) return false;
    for (char c : hash) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string ImageStore::PathOf(const std::string& hash) const {
    return root + "/images/" + hash.substr(0, 2) + "/" + hash + ".png";
}

bool ImageStore::Has(const std::string& hash) const {
    return IsValidHash(hash) && std::filesystem::exists(PathOf(hash));
}

std::optional<std::string> ImageStore::Put(std::span<const uint8_t> bytes) {
    std::string hash = Sha256Hex(bytes.data(), bytes.size());
    std::string dir = root + "/images/" + hash.substr(0, 2);
    std::string path = PathOf(hash);
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) == bytes.size()) return hash;
    engine::PreparePrivateDirectory(dir, ec);
    std::string temp = dir + "/." + hash + "." + std::to_string(::getpid()) + "." +
                       std::to_string(tempCounter.fetch_add(1)) + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, engine::PRIVATE_FILE_MODE);
    if (fd < 0) return std::nullopt;
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    if (!SyncDirectory(dir) || !SyncDirectory(root + "/images")) return std::nullopt;
    return hash;
}

std::optional<std::vector<uint8_t>> ImageStore::Get(const std::string& hash) const {
    if (!IsValidHash(hash)) return std::nullopt;
    std::ifstream in(PathOf(hash), std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes;
}

}  // namespace server
