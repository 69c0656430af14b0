// Folders and files that only their owner may read: the stores of logins, preferences,
// the server's database and images. Folders are made 0700 and files 0600 whatever the
// umask, and store files that exist already are tightened when this user owns them.
// SQLite makes its "-wal" and "-shm" files with the mode of the main database file,
// but gives a database it creates itself 0644, so a store file is made 0600 here before
// SQLite opens it. Header-only and dependency-free (POSIX calls only), so the engine and
// the server can both use it.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace engine {

inline constexpr mode_t PRIVATE_DIRECTORY_MODE = 0700;
inline constexpr mode_t PRIVATE_FILE_MODE = 0600;

// Gives `path` exactly `mode` when it exists and belongs to this user; true when it
// has that mode afterwards or does not exist. Someone else's file is left as it is.
inline bool TightenToMode(const std::filesystem::path& path, mode_t mode) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISLNK(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if ((st.st_mode & 07777) == mode) return true;
    return ::chmod(path.c_str(), mode) == 0;
}

// Creates `dir` and each missing parent as 0700 (folders that exist keep their mode).
// True when `dir` is a folder afterwards.
inline bool CreatePrivateDirectories(const std::filesystem::path& dir, std::error_code& ec) {
    ec.clear();
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path p = dir.lexically_normal(); !p.empty(); p = p.parent_path()) {
        if (std::filesystem::exists(p, ec)) break;
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), PRIVATE_DIRECTORY_MODE) != 0) {
            if (errno == EEXIST && std::filesystem::is_directory(*it, ec)) continue;  // made by someone meanwhile
            ec.assign(errno, std::generic_category());
            return false;
        }
        // mkdir's mode passes through the umask, which may take more than group and others.
        ::chmod(it->c_str(), PRIVATE_DIRECTORY_MODE);
    }
    bool isDir = std::filesystem::is_directory(dir, ec);
    if (!isDir && !ec) ec = std::make_error_code(std::errc::not_a_directory);
    return isDir;
}

// Like CreatePrivateDirectories, and `dir` itself is made 0700 even when it existed
// (when it is this user's): for folders that are the store's own, named by this
// program rather than by the user. True when `dir` is a folder afterwards.
inline bool PreparePrivateDirectory(const std::filesystem::path& dir, std::error_code& ec) {
    if (!CreatePrivateDirectories(dir, ec)) return false;
    TightenToMode(dir, PRIVATE_DIRECTORY_MODE);
    return true;
}

// Makes sure the SQLite database `file` exists with mode 0600 (an empty file is an
// empty database) and tightens its side files when present, so that everything SQLite
// creates next to it gets 0600 too. The folder must exist. False when the file could
// not be made or tightened. An existing file is only chmod-ed by name, never opened:
// closing a descriptor of a database drops the locks SQLite holds on it in this process.
inline bool PreparePrivateDatabaseFile(const std::filesystem::path& file) {
    bool ok = true;
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PRIVATE_FILE_MODE);
    if (fd >= 0) {
        ok = ::fchmod(fd, PRIVATE_FILE_MODE) == 0;
        ::close(fd);
    } else {
        ok = errno == EEXIST && TightenToMode(file, PRIVATE_FILE_MODE);
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path side = file;
        side += suffix;
        ok = TightenToMode(side, PRIVATE_FILE_MODE) && ok;
    }
    return ok;
}

}  // namespace engine
