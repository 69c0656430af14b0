// Row access and the connection pool.
#include "server/sql_connection.h"

#include <charconv>

namespace server {

// An index past the last column reads the same as a null: both give the shared static empty
// string, so returning a reference stays valid.
const std::string& SqlRow::Text(size_t i) const {
    static const std::string EMPTY;
    if (i >= values.size() || !values[i]) return EMPTY;
    return *values[i];
}

// Text that does not start with a number, or overflows, leaves 0; "12x" gives 12.
int64_t SqlRow::Int(size_t i) const {
    const std::string& text = Text(i);
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

SqlPool::Lease SqlPool::Acquire() {
    {
        std::unique_lock lock(mutex);
        returned.wait(lock, [&] { return !idle.empty() || opened < maxOpen; });
        if (!idle.empty()) {
            auto connection = std::move(idle.back());
            idle.pop_back();
            return Lease(*this, std::move(connection));
        }
        // Counted before the lock is released, so no other thread takes this place while open()
        // runs outside it.
        ++opened;
    }
    try {
        return Lease(*this, open());
    } catch (...) {
        // Gives the place back and wakes a waiter.
        Closed();
        throw;
    }
}

void SqlPool::Return(std::unique_ptr<SqlConnection> connection) {
    {
        std::lock_guard lock(mutex);
        idle.push_back(std::move(connection));
    }
    returned.notify_one();
}

void SqlPool::Closed() {
    {
        std::lock_guard lock(mutex);
        --opened;
    }
    returned.notify_one();
}

}  // namespace server
