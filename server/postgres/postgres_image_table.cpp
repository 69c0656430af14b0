// Bytes travel as hex text (the connections speak text only); the age of a row
// comes from the database's clock, the one clock all processes share.
#include "server/postgres/postgres_image_table.h"

#include <list>
#include <mutex>
#include <unordered_map>

#include "server/passwords.h"
#include "server/postgres/postgres_storage.h"
#include "server/sql_connection.h"

namespace server {
namespace {

// Keeps images as rows of one table and the recently read ones in a cache inside the process. A
// read tries the cache, then borrows a pooled connection, decodes the hex it gets and puts the
// result in the cache. Writes go to the database only, so an image enters the cache at its first
// read. Write times are set and compared by this SQL expression, inside the statements, so the
// clocks of the server processes play no part. The cache has its own mutex, and database work runs
// without it.
constexpr std::string_view NOW_MS = "(extract(epoch from clock_timestamp()) * 1000)::bigint";

std::optional<std::vector<uint8_t>> FromHex(const std::string& hex) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Two digits make a byte: "4a" gives 4 * 16 + 10 = 74. An odd length or a character that is no
    // hex digit rejects the whole text.
    if (hex.size() % 2) return std::nullopt;
    std::vector<uint8_t> bytes(hex.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int hi = digit(hex[2 * i]), lo = digit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return bytes;
}

// Recently served images, least recently used first out.
class ImageCache {
public:
    explicit ImageCache(size_t budget) : budget(budget) {}

    std::optional<std::vector<uint8_t>> Get(const std::string& hash) {
        std::lock_guard lock(mutex);
        auto it = entries.find(hash);
        if (it == entries.end()) return std::nullopt;
        // splice moves the list node to the front without copying it, so the iterator stored in
        // the entry stays valid.
        order.splice(order.begin(), order, it->second.place);
        // The bytes are copied while the lock is held, so a later eviction cannot touch what the
        // caller got.
        return it->second.bytes;
    }

    void Put(const std::string& hash, const std::vector<uint8_t>& bytes) {
        // One image may fill at most a quarter of the budget, so it cannot push out nearly
        // everything else: with 64 MiB, images over 16 MiB are not cached.
        if (bytes.size() > budget / 4) return;
        std::lock_guard lock(mutex);
        // Two threads can miss on the same hash and both read it. The second copy is dropped;
        // otherwise `order` would list the hash twice for one entry.
        if (entries.count(hash)) return;
        order.push_front(hash);
        entries.emplace(hash, Entry{bytes, order.begin()});
        // With a budget of 100 and 90 in use, adding 20 gives 110, and entries go from the back
        // until at most 100 remain. The new one is at the front, so it is the last in line.
        used += bytes.size();
        while (used > budget && !order.empty()) EraseLocked(order.back());
    }

    void Erase(const std::string& hash) {
        std::lock_guard lock(mutex);
        EraseLocked(hash);
    }

private:
    struct Entry {
        std::vector<uint8_t> bytes;
        std::list<std::string>::iterator place;
    };
    void EraseLocked(const std::string& hash) {
        auto it = entries.find(hash);
        if (it == entries.end()) return;
        used -= it->second.bytes.size();
        // `hash` may refer to the string inside this very list node, as it does on eviction, so it
        // must not be read from here on. The map entry is erased through the iterator found
        // earlier.
        order.erase(it->second.place);
        entries.erase(it);
    }
    size_t budget;
    // The sum of the byte sizes in `entries`; keys and list nodes are not counted.
    size_t used = 0;
    std::mutex mutex;
    // Most recently used first. It holds the same hashes as `entries`, so the two must change
    // together under the mutex.
    std::list<std::string> order;
    std::unordered_map<std::string, Entry> entries;
};

class PostgresImageTable final : public ImageBackend {
    // Runs `work` on a pooled connection; one that threw is dropped, not reused.
    template <class Work>
    auto With(Work&& work) {
        // The lease lasts as long as the call, so `work` must return values that do not depend on
        // the connection.
        auto lease = pool.Acquire();
        try {
            return work(*lease);
        } catch (...) {
            lease.Discard();
            throw;
        }
    }


public:
    PostgresImageTable(const std::string& conninfo, size_t cacheBytes)
        : pool([conninfo] { return OpenPostgresConnection(conninfo); }), cache(cacheBytes) {
        auto lease = pool.Acquire();
        // Several processes may start on one database at once; making the table and index as a
        // schema change lets them take turns.
        SqlTransaction change(*lease, SqlTransaction::SchemaChange);
        lease->ExecuteScript(
            "CREATE TABLE IF NOT EXISTS images (hash TEXT PRIMARY KEY, bytes BYTEA NOT NULL, "
            "written_at BIGINT NOT NULL)");
        // Serves the search by age in ImagesOlderThan.
        lease->ExecuteScript("CREATE INDEX IF NOT EXISTS images_written_at ON images (written_at)");
        change.Commit();
    }

    bool Write(const std::string& hash, std::span<const uint8_t> bytes) override {
        try {
            return WriteOrThrow(hash, bytes);
        } catch (const SqlError&) {
            // A database error becomes false, which ImageStore::Put reports as nullopt. Other
            // exceptions pass through.
            return false;
        }
    }

    bool WriteOrThrow(const std::string& hash, std::span<const uint8_t> bytes) {
        return With([&](SqlConnection& c) {
            // Most uploads of known bytes only need their age refreshed.
            std::string touch = "UPDATE images SET written_at = " + std::string(NOW_MS) + " WHERE hash = $1";
            // A changed row means the image is already there, and its bytes need not be sent at
            // all.
            if (c.Execute(touch, {hash}).changes > 0) return true;
            // Another process may insert the same hash after the update above found no row. The
            // conflict clause then renews the time and leaves the stored bytes alone, which are
            // the same under the same hash.
            std::string insert = "INSERT INTO images (hash, bytes, written_at) VALUES ($1, decode($2, 'hex'), " +
                                 std::string(NOW_MS) +
                                 ") ON CONFLICT (hash) DO UPDATE SET written_at = EXCLUDED.written_at";
            // Hex doubles the size on the wire: an image of 3 MiB travels as 6 MiB of text.
            c.Execute(insert, {hash, ToHex(bytes.data(), bytes.size())});
            return true;
        });
    }

    std::optional<std::vector<uint8_t>> Read(const std::string& hash) override {
        if (auto hit = cache.Get(hash)) return hit;
        auto bytes = With([&](SqlConnection& c) -> std::optional<std::vector<uint8_t>> {
            auto result = c.Execute("SELECT encode(bytes, 'hex') FROM images WHERE hash = $1", {hash});
            if (result.rows.empty()) return std::nullopt;
            return FromHex(result.rows[0].Text(0));
        });
        // Stored once the connection is back in the pool. A missing row or undecodable text is not
        // remembered, so the next read asks again.
        if (bytes) cache.Put(hash, *bytes);
        return bytes;
    }

    bool Contains(const std::string& hash) override {
        return With([&](SqlConnection& c) {
            return !c.Execute("SELECT 1 FROM images WHERE hash = $1", {hash}).rows.empty();
        });
    }

    bool Remove(const std::string& hash) override {
        // The cached copy goes first, so it is dropped even when the delete below throws.
        cache.Erase(hash);
        return With([&](SqlConnection& c) { return c.Execute("DELETE FROM images WHERE hash = $1", {hash}).changes > 0; });
    }

    std::vector<std::string> ImagesOlderThan(int64_t graceMs) override {
        return With([&](SqlConnection& c) {
            std::vector<std::string> hashes;
            // With a grace of 60000, rows last written more than a minute before the database's
            // present time are listed.
            std::string sql = "SELECT hash FROM images WHERE written_at < " + std::string(NOW_MS) + " - $1";
            for (const SqlRow& row : c.Execute(sql, {graceMs}).rows) hashes.push_back(row.Text(0));
            return hashes;
        });
    }

    // Tells callers that Read may wait for the database, so a thread that must not wait uses
    // Cached, which looks only in memory.
    bool ReadsAreLocal() const override { return false; }
    std::optional<std::vector<uint8_t>> Cached(const std::string& hash) override { return cache.Get(hash); }

private:
    SqlPool pool;
    ImageCache cache;
};

}  // namespace

// Connects before it returns, as the constructor makes the table, so a database that cannot be
// reached shows up here and not at the first image.
std::unique_ptr<ImageBackend> MakePostgresImageTable(const std::string& conninfo, size_t cacheBytes) {
    return std::make_unique<PostgresImageTable>(conninfo, cacheBytes);
}

}  // namespace server
