// SQLite behind PlayerPrefs. The whole table is mirrored in memory so that reads (some
// settings are read every frame) never touch the database; writes go through at once.
#include "engine/core/preferences.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <variant>

#include "engine/base/private_files.h"
#include "engine/core/log.h"

namespace engine {
namespace {

using Value = std::variant<int64_t, double, std::string>;

// Heterogeneous lookup so that string_view keys need no copy on reads.
struct KeyHash {
    using is_transparent = void;
    // Stored std::string keys convert to string_view here, so a stored key and a lookup key with
    // the same characters get the same hash.
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
};
struct KeyEq {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

// Keeps the in-memory map and the SQLite connection in step. Its methods take no lock themselves:
// whoever calls them must already hold `mutex`. Outside OpenDb, the two prepared statements exist
// exactly when `db` is non-null, so testing `db` is enough before using them.
class Store {
public:
    ~Store() { CloseDb(); }

    std::mutex mutex;
    std::unordered_map<std::string, Value, KeyHash, KeyEq> values;
    sqlite3* db = nullptr;
    // Set only after a file has opened successfully. Empty means memory only or not opened yet,
    // and Checkpoint relies on that.
    std::filesystem::path path;
    bool opened = false;  // false until a location was chosen (lazily: the default one)

    void CloseDb() {
        // Statements are finalized before the connection is closed, because sqlite3_close_v2 keeps
        // a connection with live statements half open until they are gone. Nulling the pointers
        // makes a second call harmless, which matters since OpenDb, Close and the destructor all
        // come through here.
        for (sqlite3_stmt** s : {&upsert, &remove}) {
            if (*s) sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    // Opens `file` (or ":memory:" when empty) and loads its rows. On failure returns the
    // SQLite result code and leaves no database open.
    int OpenDb(const std::filesystem::path& file, std::string& error) {
        CloseDb();
        // Nothing carries over from the previous location. This also drops rows left by an attempt
        // that failed halfway through loading: OpenFile answers every failure with another OpenDb
        // call, so partial contents do not survive.
        values.clear();
        std::string name = file.empty() ? std::string(":memory:") : file.string();
        // Logins live here: the file (and so SQLite's side files) is the user's alone.
        // A failure shows up as SQLite's own on the open below.
        if (!file.empty()) PreparePrivateDatabaseFile(file);
        int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc == SQLITE_OK) {
            // Waits up to 2000 ms for a lock held by another connection before giving up with
            // SQLITE_BUSY. It is set before Prepare because the setup statements may already need
            // the lock.
            sqlite3_busy_timeout(db, 2000);
            rc = Prepare(file.empty(), error);
        } else if (db) {
            // SQLite normally hands back a connection even when opening fails, and the detailed
            // message has to be read from it before CloseDb below. Without a connection only the
            // generic text for the code is left.
            error = sqlite3_errmsg(db);
        } else {
            error = sqlite3_errstr(rc);
        }
        if (rc != SQLITE_OK) CloseDb();
        return rc;
    }

    void Write(std::string_view key, const Value& value) {
        // The map is updated first and regardless of the database, so a failed or absent database
        // still leaves the new value readable for the rest of the run.
        values.insert_or_assign(std::string(key), value);
        if (!db) return;
        sqlite3_reset(upsert);
        // A string_view need not end in a NUL, so the length is passed explicitly.
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on the
        // caller's buffer.
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (auto* i = std::get_if<int64_t>(&value)) {
            sqlite3_bind_int64(upsert, 2, *i);
        } else if (auto* d = std::get_if<double>(&value)) {
            sqlite3_bind_double(upsert, 2, *d);
        } else {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_text(upsert, 2, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        Step(upsert, key);
    }

    void Delete(std::string_view key) {
        // Erasing goes through an iterator because find accepts a string_view without building a
        // std::string. An absent key is no error, and the SQL DELETE then simply matches no row.
        auto it = values.find(key);
        if (it != values.end()) values.erase(it);
        if (!db) return;
        sqlite3_reset(remove);
        sqlite3_bind_text(remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        Step(remove, key);
    }

    void DeleteEverything() {
        values.clear();
        if (db) Exec("DELETE FROM prefs", "DeleteAll");
    }

    void Checkpoint() {
        // An in-memory database has no write-ahead log to checkpoint, hence the test on `path`.
        if (db && !path.empty()) Exec("PRAGMA wal_checkpoint(FULL)", "Save");
    }

private:
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;

    // The order matters: the table must exist before rows are read or statements are prepared
    // against it, and the integrity check comes before any content is trusted. Any result other
    // than SQLITE_OK makes OpenDb close the connection.
    int Prepare(bool inMemory, std::string& error) {
        // journal_mode is the first statement that reads the file, so a file that is no
        // database fails here.
        const char* setup = inMemory
            ? "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value)"
            : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
              "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value)";
        char* msg = nullptr;
        int rc = sqlite3_exec(db, setup, nullptr, nullptr, &msg);
        if (rc != SQLITE_OK) {
            error = msg ? msg : sqlite3_errstr(rc);
            sqlite3_free(msg);
            return rc;
        }
        if (!inMemory) {
            rc = QuickCheck(error);
            if (rc != SQLITE_OK) return rc;
        }
        rc = LoadRows(error);
        if (rc != SQLITE_OK) return rc;
        // The value column is declared without a type, so SQLite keeps the type that was bound: a
        // float 1.0 comes back as a float, not an integer. LoadRows depends on this to restore the
        // right variant alternative. Parameters 1 and 2 are the ones Write binds.
        rc = sqlite3_prepare_v2(db,
            "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value", -1, &upsert, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &remove, nullptr);
        if (rc != SQLITE_OK) error = sqlite3_errmsg(db);
        return rc;
    }

    int QuickCheck(std::string& error) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) {
                // This text belongs to the statement and dies with sqlite3_finalize, so it is
                // copied into `error` before that.
                const char* result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                if (result && std::string_view(result) == "ok") {
                    rc = SQLITE_OK;
                } else {
                    error = std::string("integrity check failed: ") + (result ? result : "");
                    rc = SQLITE_CORRUPT;
                }
            } else {
                error = sqlite3_errmsg(db);
            }
        } else {
            error = sqlite3_errmsg(db);
        }
        sqlite3_finalize(s);
        return rc;
    }

    int LoadRows(std::string& error) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s, nullptr);
        // The loop is entered with SQLITE_OK from the prepare and goes on with SQLITE_ROW. A
        // failed prepare skips it, leaving `s` null, which sqlite3_finalize accepts.
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(s);
            if (rc != SQLITE_ROW) break;
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                            static_cast<size_t>(sqlite3_column_bytes(s, 0)));
            switch (sqlite3_column_type(s, 1)) {
                case SQLITE_INTEGER: values[key] = static_cast<int64_t>(sqlite3_column_int64(s, 1)); break;
                case SQLITE_FLOAT: values[key] = sqlite3_column_double(s, 1); break;
                case SQLITE_TEXT:
                    values[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                                              static_cast<size_t>(sqlite3_column_bytes(s, 1)));
                    break;
                default: break;  // NULL or blob: not a value this store writes; ignore it
            }
        }
        // SQLITE_DONE is the normal end of the rows, while callers test for SQLITE_OK.
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        if (rc != SQLITE_OK) error = sqlite3_errmsg(db);
        sqlite3_finalize(s);
        return rc;
    }

    void Step(sqlite3_stmt* s, std::string_view key) {
        int rc = sqlite3_step(s);
        // The message is read before the reset below, while it still describes this step. The
        // failure is only logged, as the setters have no way to report it.
        if (rc != SQLITE_DONE)
            Log::Error("Preferences: could not write \"" + std::string(key) + "\": " + sqlite3_errmsg(db));
        // Releases SQLite's copies of the key and value and leaves the statement ready for the
        // next write.
        sqlite3_clear_bindings(s);
        sqlite3_reset(s);
    }

    void Exec(const char* sql, const char* what) {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK)
            Log::Error(std::string("Preferences: ") + what + " failed: " + (msg ? msg : sqlite3_errmsg(db)));
        sqlite3_free(msg);
    }
};

// Created on first use, and closed by its destructor at exit. The mutex inside is not recursive,
// so code holding it must not call a PlayerPrefs method that locks.
Store& TheStore() {
    static Store store;
    return store;
}

// A damaged file is moved aside instead of deleted so that nothing is destroyed.
std::filesystem::path AsideName(const std::filesystem::path& file) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    // The UTC stamp takes 15 characters plus the NUL, well within the 32 bytes.
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &tm);
    std::filesystem::path base = file;
    // += appends to the file name itself, where /= would add a path component.
    base += std::string(".corrupt-") + stamp;
    std::filesystem::path candidate = base;
    std::error_code ec;
    // Two files moved within the same second would share a name, so the second gets "-2", the next
    // "-3". With `ec` passed, a failing exists() returns false and ends the loop instead of
    // throwing.
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n) {
        candidate = base;
        // Appended in two steps: g++ 12 at -O3 warns falsely (-Wrestrict) about "-" + string.
        candidate += "-";
        candidate += std::to_string(n);
    }
    return candidate;
}

// The database must be closed by now, which OpenDb ensures when it fails.
bool MoveAside(const std::filesystem::path& file) {
    std::filesystem::path aside = AsideName(file);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        Log::Error("Preferences: could not move damaged file " + file.string() + " aside: " + ec.message());
        return false;
    }
    // The side files follow under the same new base name, so they still belong to the moved
    // database and an old log is not left beside the fresh file that takes its place.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path side = file;
        side += suffix;
        if (std::filesystem::exists(side, ec)) {
            std::filesystem::path sideAside = aside;
            sideAside += suffix;
            std::filesystem::rename(side, sideAside, ec);
        }
    }
    Log::Error("Preferences: damaged file moved to " + aside.string() + "; starting with defaults");
    return true;
}

// Codes that say the file could not be reached (rather than that its content is bad):
// moving it aside would not help and could take a good file from another process.
bool IsAccessProblem(int rc) {
    // Extended result codes keep the primary code in the low byte: SQLITE_IOERR_READ is 266, and
    // 266 & 0xff is 10, SQLITE_IOERR.
    switch (rc & 0xff) {
        case SQLITE_CANTOPEN: case SQLITE_BUSY: case SQLITE_LOCKED: case SQLITE_NOMEM:
        case SQLITE_IOERR: case SQLITE_READONLY: case SQLITE_PERM: case SQLITE_FULL:
        case SQLITE_AUTH:
            return true;
        default:
            return false;
    }
}

void OpenMemory(Store& s) {
    std::string error;
    s.path.clear();
    // Set even if the open below fails, so that Ready() does not go on to the default file. With
    // `db` null, writes and deletes then work on the map alone.
    s.opened = true;
    if (s.OpenDb({}, error) != SQLITE_OK)
        Log::Error("Preferences: in-memory database failed: " + error + "; values last only while running");
}

// `ownFolder`: the folder is named by this program (not chosen by the user), so it is
// made private even when it exists already.
bool OpenFile(Store& s, const std::filesystem::path& file, bool ownFolder) {
    s.opened = true;
    std::error_code ec;
    // A bare file name has no parent, so there is no folder to make. A folder that could not be
    // created shows up as a failed open below.
    if (file.has_parent_path()) {
        if (ownFolder)
            PreparePrivateDirectory(file.parent_path(), ec);
        else
            CreatePrivateDirectories(file.parent_path(), ec);
    }
    std::string error;
    int rc = s.OpenDb(file, error);
    if (rc == SQLITE_OK) {
        s.path = file;
        return true;
    }
    Log::Error("Preferences: cannot open " + file.string() + ": " + error);
    // Only a file whose content looks bad is replaced. One that is locked or unreadable stays
    // where it is, and the run continues in memory.
    if (!IsAccessProblem(rc) && MoveAside(file)) {
        rc = s.OpenDb(file, error);
        if (rc == SQLITE_OK) {
            s.path = file;
            // The store is backed by a file again, but false tells the caller that the earlier
            // contents were set aside.
            return false;
        }
        Log::Error("Preferences: cannot create " + file.string() + ": " + error);
    }
    Log::Error("Preferences: keeping values in memory for this run");
    OpenMemory(s);
    return false;
}

// Callers hold the mutex.
Store& Ready() {
    // Opens the default location on first access, and again after Close(). Locking stays with the
    // caller because the returned reference is used after this function ends.
    Store& s = TheStore();
    if (!s.opened) {
        std::filesystem::path file = PlayerPrefs::DefaultPath();
        if (file.empty()) {
            Log::Warning("Preferences: neither XDG_DATA_HOME nor HOME is set; values last only while running");
            OpenMemory(s);
        } else {
            OpenFile(s, file, true);
        }
    }
    return s;
}

// Null means either an absent key or a value of another type. The pointer leads into the map, so
// it holds only under the mutex and until the next change; the getters copy the value out before
// unlocking.
template <class T>
const T* Find(Store& s, std::string_view key) {
    auto it = s.values.find(key);
    return it == s.values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    std::lock_guard lock(TheStore().mutex);
    const int64_t* v = Find<int64_t>(Ready(), key);
    return v ? static_cast<int>(*v) : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    std::lock_guard lock(TheStore().mutex);
    const double* v = Find<double>(Ready(), key);
    // Every float is exactly representable as a double, so a value stored by SetFloat comes back
    // unchanged.
    return v ? static_cast<float>(*v) : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    std::lock_guard lock(TheStore().mutex);
    const std::string* v = Find<std::string>(Ready(), key);
    return v ? *v : std::string(defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    std::lock_guard lock(TheStore().mutex);
    Ready().Write(key, Value(static_cast<int64_t>(value)));
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(TheStore().mutex);
    Ready().Write(key, Value(static_cast<double>(value)));
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(TheStore().mutex);
    Ready().Write(key, Value(std::string(value)));
}

bool PlayerPrefs::HasKey(std::string_view key) {
    std::lock_guard lock(TheStore().mutex);
    Store& s = Ready();
    // True for a value of any type, so a typed getter can still return its default for a key that
    // exists.
    return s.values.find(key) != s.values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    std::lock_guard lock(TheStore().mutex);
    Ready().Delete(key);
}

void PlayerPrefs::DeleteAll() {
    std::lock_guard lock(TheStore().mutex);
    Ready().DeleteEverything();
}

void PlayerPrefs::Save() {
    std::lock_guard lock(TheStore().mutex);
    Ready().Checkpoint();
}

void PlayerPrefs::UseInMemory() {
    std::lock_guard lock(TheStore().mutex);
    // Goes to TheStore() rather than Ready(), which would first open the default file only to drop
    // it.
    OpenMemory(TheStore());
}

bool PlayerPrefs::UseFile(const std::filesystem::path& file) {
    std::lock_guard lock(TheStore().mutex);
    // DefaultPath() takes no lock, so it can be called here and from Ready() while the mutex is
    // held. Paths are compared by spelling, so only the default path as written there counts as
    // the program's own folder.
    return OpenFile(TheStore(), file, file == DefaultPath());
}

bool PlayerPrefs::UseDirectory(const std::filesystem::path& dir) {
    // Takes no lock here, because UseFile does.
    return UseFile(dir / FILE_NAME);
}

std::filesystem::path PlayerPrefs::DefaultPath() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An XDG variable that is not an absolute path is to be ignored.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        // Reached also when XDG_DATA_HOME is set but relative: with "data" there and HOME
        // "/home/me", the base is /home/me/.local/share.
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        return {};
    }
    return base / "overpaint" / FILE_NAME;
}

std::filesystem::path PlayerPrefs::CurrentPath() {
    std::lock_guard lock(TheStore().mutex);
    // Does not go through Ready(), so asking for the path opens nothing; before the first access
    // it is empty.
    return TheStore().path;
}

void PlayerPrefs::Close() {
    std::lock_guard lock(TheStore().mutex);
    Store& s = TheStore();
    // Has to come first: it needs the open connection and the non-empty path, both cleared below.
    // If nothing is open it does nothing.
    s.Checkpoint();
    s.CloseDb();
    s.values.clear();
    s.path.clear();
    s.opened = false;
}

}  // namespace engine
