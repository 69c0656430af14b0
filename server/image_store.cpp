// Durable writes with POSIX calls (fsync of the file and of its directory). Folders
// are 0700 and files 0600: the server reads them back itself.
#include "server/image_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <unordered_set>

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

ImageStore::Hold::Hold(Hold&& other) noexcept : store(other.store), hash(std::move(other.hash)) {
    other.store = nullptr;
}

ImageStore::Hold& ImageStore::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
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
    if (it != store->holds.end() && --it->second <= 0) store->holds.erase(it);
    store = nullptr;
}

bool ImageStore::RemoveUnreferenced(const std::string& hash,
                                    const std::function<bool(const std::string&)>& referenced) {
    if (!IsValidHash(hash)) return false;
    // Held across the check: an upload of the same bytes waits to take its hold,
    // then finds the file gone and writes it again.
    std::lock_guard lock(holdMutex);
    if (holds.count(hash) || referenced(hash)) return false;
    std::error_code ec;
    return std::filesystem::remove(PathOf(hash), ec);
}

ImageSweep ImageStore::SweepLeftovers(const std::vector<std::string>& referenced, int64_t graceMs) {
    namespace fs = std::filesystem;
    ImageSweep sweep;
    std::unordered_set<std::string> named(referenced.begin(), referenced.end());
    const auto cutoff = fs::file_time_type::clock::now() - std::chrono::milliseconds(graceMs);
    std::error_code ec;
    std::vector<std::pair<fs::path, bool>> doomed;  // path, is a temporary file
    for (fs::recursive_directory_iterator it(root + "/images", ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name = it->path().filename().string();
        bool temp = name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0;
        bool image = name.size() == 68 && name.compare(64, 4, ".png") == 0 && IsValidHash(name.substr(0, 64));
        if (!temp && !(image && !named.count(name.substr(0, 64)))) continue;
        auto written = it->last_write_time(ec);
        if (ec || written > cutoff) continue;
        doomed.emplace_back(it->path(), temp);
    }
    for (const auto& [path, temp] : doomed) {
        std::lock_guard lock(holdMutex);
        if (!temp && holds.count(path.stem().string())) continue;
        if (!fs::remove(path, ec)) continue;
        ++(temp ? sweep.tempFiles : sweep.orphans);
    }
    return sweep;
}

std::optional<std::string> ImageStore::Put(std::span<const uint8_t> bytes, Hold* hold) {
    std::string hash = Sha256Hex(bytes.data(), bytes.size());
    if (hold) {
        *hold = Hold();
        std::lock_guard lock(holdMutex);
        ++holds[hash];
        hold->store = this;
        hold->hash = hash;
    }
    std::string dir = root + "/images/" + hash.substr(0, 2);
    std::string path = PathOf(hash);
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) == bytes.size()) {
        // Freshly written as far as another process's start-up sweep can tell.
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
        return hash;
    }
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
