// hiredis's blocking API, one context per command in flight.
#include "server/redis/redis_client.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <mutex>

namespace server {
namespace {

using Context = std::unique_ptr<redisContext, decltype(&redisFree)>;

// Splits milliseconds into whole seconds and the rest in microseconds: 1500 becomes 1 s and 500000
// us.
timeval TimeoutOf(int ms) {
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return tv;
}

// Copies a hiredis reply, arrays by recursion, so the result stays valid after the original is
// freed. Types without a case keep the default Kind::Nil. Run handles a top-level error before it
// gets here.
RedisReply Convert(const redisReply* r) {
    RedisReply out;
    switch (r->type) {
        case REDIS_REPLY_INTEGER:
            out.kind = RedisReply::Kind::Integer;
            out.integer = r->integer;
            break;
        case REDIS_REPLY_STRING:
        case REDIS_REPLY_STATUS:
            out.kind = r->type == REDIS_REPLY_STRING ? RedisReply::Kind::Text : RedisReply::Kind::Status;
            // The length is passed because the bytes may contain zeros, at which a plain C string
            // would end.
            out.text.assign(r->str, r->len);
            break;
        case REDIS_REPLY_ARRAY:
            out.kind = RedisReply::Kind::Array;
            for (size_t i = 0; i < r->elements; ++i) out.items.push_back(Convert(r->element[i]));
            break;
        default:
            break;
    }
    return out;
}

class HiredisClient final : public RedisClient {
public:
    HiredisClient(RedisAddress address, int timeoutMs) : address(std::move(address)), timeoutMs(timeoutMs) {}

    RedisReply Command(const std::vector<std::string>& args) override {
        // One command in gives exactly one reply out, so front() exists.
        RedisReply reply = std::move(Pipeline({args}).front());
        if (reply.kind == RedisReply::Kind::Error) throw RedisError(Where() + reply.text);
        return reply;
    }

    // The context belongs to this call alone while in use. When Run throws, the context is not
    // given back, and its destructor closes it.
    std::vector<RedisReply> Pipeline(const std::vector<std::vector<std::string>>& commands) override {
        bool reused = false;
        Context context = Take(reused);
        try {
            auto replies = Run(*context, commands);
            Give(std::move(context));
            return replies;
        } catch (const LostConnection& lost) {
            if (!reused) throw RedisError(Where() + lost.what());
        }
        // Connects directly instead of calling Take, because other idle connections may have been
        // closed by the server as well. The batch is sent again from its first command, as the
        // replies of the lost attempt were discarded.
        Context fresh = Connect();
        try {
            auto replies = Run(*fresh, commands);
            Give(std::move(fresh));
            return replies;
        } catch (const LostConnection& lost) {
            throw RedisError(Where() + lost.what());
        }
    }

    std::string Where() const { return "redis " + address.host + ":" + std::to_string(address.port) + ": "; }

    Context Connect() {
        // hiredis returns null only when it cannot allocate; other failures come back as a context
        // with err set, which the unique_ptr frees when this throws.
        Context c(redisConnectWithTimeout(address.host.c_str(), address.port, TimeoutOf(timeoutMs)), redisFree);
        if (!c) throw RedisError(Where() + "out of memory");
        if (c->err) throw RedisError(Where() + c->errstr);
        // The timeout given to the connect call covers connecting only; this one covers the later
        // reads and writes.
        if (redisSetTimeout(c.get(), TimeoutOf(timeoutMs)) != REDIS_OK) throw RedisError(Where() + "cannot set timeout");
        redisEnableKeepAlive(c.get());
        return c;
    }

private:
    // The connection can no longer be used: it is dropped, never given back.
    struct LostConnection : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Every command is written before any reply is read; all replies are read
    // before the connection is given back, so none is left for the next user.
    std::vector<RedisReply> Run(redisContext& c, const std::vector<std::vector<std::string>>& commands) {
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (const auto& args : commands) {
            argv.clear();
            lengths.clear();
            for (const std::string& a : args) {
                argv.push_back(a.data());
                lengths.push_back(a.size());
            }
            // hiredis formats the command into its own output buffer, so argv and lengths can be
            // reused for the next command.
            if (redisAppendCommandArgv(&c, static_cast<int>(argv.size()), argv.data(), lengths.data()) != REDIS_OK)
                throw LostConnection(c.errstr[0] ? c.errstr : "cannot queue a command");
        }
        std::vector<RedisReply> replies;
        replies.reserve(commands.size());
        for (size_t i = 0; i < commands.size(); ++i) {
            void* raw = nullptr;
            // The first call also writes out the queued commands. Replies arrive in the order of
            // the commands, so replies[i] answers commands[i].
            if (redisGetReply(&c, &raw) != REDIS_OK || !raw)
                throw LostConnection(c.errstr[0] ? c.errstr : "connection lost");
            std::unique_ptr<redisReply, decltype(&freeReplyObject)> reply(static_cast<redisReply*>(raw),
                                                                          freeReplyObject);
            // An error reply leaves the connection fine for the next command.
            if (reply->type == REDIS_REPLY_ERROR) {
                RedisReply error;
                error.kind = RedisReply::Kind::Error;
                error.text.assign(reply->str, reply->len);
                replies.push_back(std::move(error));
            } else {
                replies.push_back(Convert(reply.get()));
            }
        }
        return replies;
    }

    // Prefers the connection given back last, the one least likely to have been idle for long.
    // Connecting happens after the lock is released, so a slow connect does not hold up other
    // threads.
    Context Take(bool& reused) {
        {
            std::lock_guard lock(mutex);
            if (!idle.empty()) {
                Context c = std::move(idle.back());
                idle.pop_back();
                reused = true;
                return c;
            }
        }
        reused = false;
        return Connect();
    }

    void Give(Context c) {
        std::lock_guard lock(mutex);
        // The limit counts idle connections, not those in use; with 64 already idle, c is closed
        // when it goes out of scope.
        if (idle.size() < 64) idle.push_back(std::move(c));
    }

    RedisAddress address;
    int timeoutMs;
    std::mutex mutex;
    std::vector<Context> idle;
};

}  // namespace

// The mutex guards only sha, not the round trip. Two threads may load at the same time, which does
// no harm: the same source has the same SHA-1.
std::string RedisScript::Load(RedisClient& redis) {
    RedisReply loaded = redis.Command({"SCRIPT", "LOAD", source});
    std::lock_guard lock(mutex);
    sha = loaded.text;
    return sha;
}

RedisReply RedisScript::Run(RedisClient& redis, size_t keyCount, const std::vector<std::string>& args) {
    return std::move(RunThen(redis, keyCount, args, {}).front());
}

std::vector<RedisReply> RedisScript::RunThen(RedisClient& redis, size_t keyCount, const std::vector<std::string>& args,
                                             const std::vector<std::vector<std::string>>& after) {
    std::string known;
    {
        std::lock_guard lock(mutex);
        known = sha;
    }
    if (known.empty()) known = Load(redis);
    std::vector<std::vector<std::string>> commands;
    commands.reserve(after.size() + 1);
    // EVALSHA takes the hash, the number of keys, then the arguments, of which Redis treats the
    // first keyCount as KEYS and the others as ARGV.
    commands.push_back({"EVALSHA", known, std::to_string(keyCount)});
    commands[0].insert(commands[0].end(), args.begin(), args.end());
    commands.insert(commands.end(), after.begin(), after.end());
    // Runs at most twice. Only a NOSCRIPT error on the first attempt leads to a reload; the whole
    // pipeline is then sent again, so `after` is read after the script has really run.
    for (int attempt = 0;; ++attempt) {
        std::vector<RedisReply> replies = redis.Pipeline(commands);
        const RedisReply& first = replies.front();
        if (first.kind != RedisReply::Kind::Error) return replies;
        if (attempt > 0 || first.text.find("NOSCRIPT") == std::string::npos) throw RedisError("redis: " + first.text);
        commands[0][1] = Load(redis);
    }
}

// The last colon separates the port. "[::1]:6379" gives host "::1", while "::1:6379" is refused
// because a host containing colons needs brackets.
std::optional<RedisAddress> ParseRedisAddress(const std::string& text) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
    RedisAddress address;
    address.host = text.substr(0, colon);
    if (address.host.front() == '[') {
        if (address.host.size() < 3 || address.host.back() != ']') return std::nullopt;
        address.host = address.host.substr(1, address.host.size() - 2);
    } else if (address.host.find(':') != std::string::npos) {
        return std::nullopt;
    }
    int port = 0;
    for (size_t i = colon + 1; i < text.size(); ++i) {
        char c = text[i];
        // Checking port before it grows keeps the int from overflowing: "999999" is refused at its
        // sixth digit, when port is already 99999. "99999" gets through the loop and fails the
        // range check below.
        if (c < '0' || c > '9' || port > 65535) return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    address.port = port;
    return address;
}

std::unique_ptr<RedisClient> ConnectRedis(const RedisAddress& address, int timeoutMs) {
    auto client = std::make_unique<HiredisClient>(address, timeoutMs);
    try {
        // Constructing the client opens nothing; this PING makes the first connection, which then
        // stays in the pool for the next command.
        RedisReply pong = client->Command({"PING"});
        if (pong.text != "PONG") throw RedisError(client->Where() + "unexpected answer to PING");
    } catch (const RedisError& e) {
        throw RedisError(std::string("cannot reach Redis: ") + e.what());
    }
    return client;
}

}  // namespace server
