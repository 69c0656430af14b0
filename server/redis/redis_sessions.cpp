// GET, and SET with PX (and NX for fills): one round trip each. Fields are
// joined by the unit separator, which no token hash, game id or key contains.
#include "server/redis/redis_sessions.h"

#include <charconv>
#include <vector>

namespace server {
namespace {

constexpr char SEPARATOR = '\x1f';
constexpr size_t FIELDS = 7;

bool ParseInt(const std::string& text, int64_t& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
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
    redis->Command({"SET", KeyPrefix() + row.tokenHash, Encode(row), "PX", std::to_string(keepMs)});
}

}  // namespace server
