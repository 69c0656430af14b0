// GET, and SET with PX (and NX for fills): one round trip each; a change also
// adds its token hash to a stream of changes in the same round trip. Fields
// are joined by the unit separator, which no token hash, game id or key contains.
#include "server/redis/redis_sessions.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace server {
namespace {

constexpr char SEPARATOR = '\x1f';
constexpr size_t FIELDS = 7;
// Changes stay listed far longer than any process takes between two reads of them.
constexpr size_t CHANGES_KEPT = 10000;

bool ParseInt(const std::string& text, int64_t& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Stream ids are "milliseconds-sequence".
bool StreamIdBefore(const std::string& a, const std::string& b) {
    auto parse = [](const std::string& id) {
        uint64_t ms = 0, seq = 0;
        size_t dash = id.find('-');
        std::from_chars(id.data(), id.data() + std::min(dash, id.size()), ms);
        if (dash != std::string::npos) std::from_chars(id.data() + dash + 1, id.data() + id.size(), seq);
        return std::pair{ms, seq};
    };
    return parse(a) < parse(b);
}

}  // namespace

std::string RedisSessions::Encode(const SessionRow& r) {
    std::string out;
    for (const std::string& field : {r.tokenHash, r.gameId, std::to_string(r.number), std::to_string(r.validUntil),
                                     std::to_string(r.created), r.userId, r.userIdHash}) {
        out += field;
        out += SEPARATOR;
    }
    return out;
}

std::optional<SessionRow> RedisSessions::Decode(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t at = text.find(SEPARATOR); at != std::string::npos; at = text.find(SEPARATOR, start)) {
        fields.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    if (fields.size() != FIELDS || start != text.size()) return std::nullopt;
    SessionRow r;
    r.tokenHash = fields[0];
    r.gameId = fields[1];
    if (!ParseInt(fields[2], r.number) || !ParseInt(fields[3], r.validUntil) || !ParseInt(fields[4], r.created))
        return std::nullopt;
    r.userId = fields[5];
    r.userIdHash = fields[6];
    return r;
}

std::optional<SessionRow> RedisSessions::Get(const std::string& tokenHash) {
    RedisReply reply = redis->Command({"GET", KeyPrefix() + tokenHash});
    if (reply.kind != RedisReply::Kind::Text) return std::nullopt;
    auto row = Decode(reply.text);
    if (!row || row->tokenHash != tokenHash) return std::nullopt;
    return row;
}

void RedisSessions::Fill(const SessionRow& row, int64_t keepMs) {
    redis->Command({"SET", KeyPrefix() + row.tokenHash, Encode(row), "PX", std::to_string(keepMs), "NX"});
}

void RedisSessions::Put(const SessionRow& row, int64_t keepMs) {
    auto replies = redis->Pipeline({{"SET", KeyPrefix() + row.tokenHash, Encode(row), "PX", std::to_string(keepMs)},
                                    {"XADD", ChangesKey(), "MAXLEN", "~", std::to_string(CHANGES_KEPT), "*", "t",
                                     row.tokenHash}});
    for (const RedisReply& reply : replies) {
        if (reply.kind == RedisReply::Kind::Error) throw RedisError("redis: " + reply.text);
    }
}

std::optional<std::vector<std::string>> RedisSessions::ChangesSince(std::string& cursor) {
    if (cursor.empty()) {
        // Changes start from the newest there is; what came before is unknown.
        RedisReply last = redis->Command({"XREVRANGE", ChangesKey(), "+", "-", "COUNT", "1"});
        cursor = last.items.empty() || last.items[0].items.empty() ? "0-0" : last.items[0].items[0].text;
        return std::nullopt;
    }
    std::vector<std::string> changed;
    while (true) {
        auto replies = redis->Pipeline({{"XRANGE", ChangesKey(), "-", "+", "COUNT", "1"},
                                        {"XRANGE", ChangesKey(), "(" + cursor, "+", "COUNT", "1000"}});
        for (const RedisReply& reply : replies) {
            if (reply.kind == RedisReply::Kind::Error) throw RedisError("redis: " + reply.text);
        }
        const RedisReply& first = replies[0];
        const RedisReply& fresh = replies[1];
        // The oldest change kept is later than the last one read: the stream
        // was trimmed past it (or made anew by a restarted Redis), so some
        // changes may never be seen. From an empty stream ("0-0") every
        // change is later; then only a first change read that is not the
        // oldest kept says so.
        bool gap = false;
        if (!first.items.empty() && !first.items[0].items.empty()) {
            const std::string& oldest = first.items[0].items[0].text;
            if (StreamIdBefore(cursor, oldest)) {
                gap = cursor != "0-0" || fresh.items.empty() || fresh.items[0].items.empty() ||
                      fresh.items[0].items[0].text != oldest;
            }
        }
        for (const RedisReply& entry : fresh.items) {
            if (entry.items.size() != 2) continue;
            cursor = entry.items[0].text;
            const auto& fields = entry.items[1].items;
            if (fields.size() == 2) changed.push_back(fields[1].text);
        }
        if (gap) return std::nullopt;
        if (fresh.items.size() < 1000) return changed;
    }
}

}  // namespace server
