// Commands to a Redis server, as the shared server state needs them: a command
// is a list of arguments (never one string to be split, so values cannot become
// commands), and the reply comes back as a small tree. Errors, timeouts and a
// lost connection throw RedisError.
//
// Must not depend on HTTP, the storage interface or the game's records.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

struct RedisError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct RedisReply {
    enum class Kind { Nil, Integer, Text, Status, Array, Error };
    Kind kind = Kind::Nil;
    int64_t integer = 0;
    std::string text;  // Text, Status and Error
    std::vector<RedisReply> items;
};

class RedisClient {
public:
    virtual ~RedisClient() = default;
    // Any thread may call this at once. An error reply throws too.
    virtual RedisReply Command(const std::vector<std::string>& args) = 0;
    // The commands sent together and their replies read together: one round
    // trip. An error reply comes back as Kind::Error and leaves the others;
    // only a lost connection throws.
    virtual std::vector<RedisReply> Pipeline(const std::vector<std::vector<std::string>>& commands) {
        std::vector<RedisReply> replies;
        for (const auto& args : commands) {
            try {
                replies.push_back(Command(args));
            } catch (const RedisError& e) {
                RedisReply error;
                error.kind = RedisReply::Kind::Error;
                error.text = e.what();
                replies.push_back(std::move(error));
            }
        }
        return replies;
    }
};

// A Lua script run by its SHA-1 (EVALSHA), so its text crosses the wire once
// per server rather than with every call; loaded again when Redis has lost it
// (a restart).
class RedisScript {
public:
    explicit RedisScript(std::string source) : source(std::move(source)) {}
    // `args` are the keys then the other arguments; `keyCount` says how many are keys.
    RedisReply Run(RedisClient& redis, size_t keyCount, const std::vector<std::string>& args);
    // The script followed, in the same round trip, by `after` (commands that
    // only read): their replies, the script's first. An error reply of the
    // script throws.
    std::vector<RedisReply> RunThen(RedisClient& redis, size_t keyCount, const std::vector<std::string>& args,
                                    const std::vector<std::vector<std::string>>& after);

private:
    std::string Load(RedisClient& redis);
    std::string source;
    std::mutex mutex;
    std::string sha;
};

struct RedisAddress {
    std::string host;
    int port = 0;
};

// "HOST:PORT" ("[v6]:PORT" for IPv6); nothing when it is not that.
std::optional<RedisAddress> ParseRedisAddress(const std::string& text);

// A pool of connections to one server. Connecting and every command wait at
// most `timeoutMs`. A connection that failed is dropped; the next command
// makes a new one, and a command that failed on a connection idle since an
// earlier command is tried once more on a fresh one (the server may have
// closed it meanwhile). Throws RedisError, naming the address, when the
// server does not answer PING at once.
std::unique_ptr<RedisClient> ConnectRedis(const RedisAddress& address, int timeoutMs = 1000);

}  // namespace server
