// JSON mapping of the server records: lenient, case-insensitive reading for the
// ordinary records, exact keys for the position records.
#include "protocol/json_mapping.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace protocol {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

bool SameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Field readers. Null leaves the default; a value of another kind is an error.
bool ReadText(const json& v, std::string& out, std::string_view key, std::string* error) {
    if (v.is_null()) { out.clear(); return true; }
    if (v.is_string()) { out = v.get<std::string>(); return true; }
    if (v.is_number() || v.is_boolean()) { out = v.dump(); return true; }
    return Fail(error, "expected text for key " + std::string(key));
}

template <class Int>
bool ReadInteger(const json& v, Int& out, std::string_view key, std::string* error) {
    using Limits = std::numeric_limits<Int>;
    if (v.is_null()) { out = 0; return true; }
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(Limits::max())) return Fail(error, "number out of range for key " + std::string(key));
        out = static_cast<Int>(u);
        return true;
    }
    if (v.is_number_integer()) {
        auto s = v.get<int64_t>();
        if (s < static_cast<int64_t>(Limits::min()) || s > static_cast<int64_t>(Limits::max()))
            return Fail(error, "number out of range for key " + std::string(key));
        out = static_cast<Int>(s);
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // The upper bound is 2^digits itself: Limits::max() is not a double, and rounds up to it.
        if (!std::isfinite(d) || d != std::trunc(d) || d < static_cast<double>(Limits::min()) ||
            d >= std::ldexp(1.0, Limits::digits))
            return Fail(error, "expected a whole number for key " + std::string(key));
        out = static_cast<Int>(d);
        return true;
    }
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        Int parsed{};
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
        if (ec != std::errc() || end != s.data() + s.size())
            return Fail(error, "expected a whole number for key " + std::string(key));
        out = parsed;
        return true;
    }
    return Fail(error, "expected a number for key " + std::string(key));
}

bool ReadBool(const json& v, bool& out, std::string_view key, std::string* error) {
    if (v.is_null()) { out = false; return true; }
    if (v.is_boolean()) { out = v.get<bool>(); return true; }
    if (v.is_number_integer() || v.is_number_unsigned()) { out = v.get<int64_t>() != 0; return true; }
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (SameKey(s, "true")) { out = true; return true; }
        if (SameKey(s, "false")) { out = false; return true; }
    }
    return Fail(error, "expected true or false for key " + std::string(key));
}

template <class Record>
bool ReadArray(const json& v, std::vector<Record>& out, std::string_view key, std::string* error) {
    out.clear();
    if (v.is_null()) return true;
    if (!v.is_array()) return Fail(error, "expected an array for key " + std::string(key));
    out.reserve(v.size());
    for (const json& item : v) {
        if (item.is_null()) continue;  // a null entry carries nothing to show
        Record record;
        if (!FromJson(item, record, error)) return false;
        out.push_back(std::move(record));
    }
    return true;
}

// Visits every key of `v` (an object) and hands it to `field`, which answers
// false for a value that does not fit. Unknown keys are skipped by `field`.
template <class Visitor>
bool ForEachKey(const json& v, const char* what, std::string* error, Visitor field) {
    if (!v.is_object()) return Fail(error, std::string("expected an object for ") + what);
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!field(std::string_view(it.key()), it.value())) return false;
    }
    return true;
}

std::optional<json> ParseText(std::string_view text, std::string* error) {
    json value = json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
        Fail(error, "reply is not valid JSON");
        return std::nullopt;
    }
    return value;
}

template <class Record>
std::optional<Record> ParseRecord(std::string_view text, std::string* error) {
    auto value = ParseText(text, error);
    if (!value) return std::nullopt;
    if (value->is_null()) {
        Fail(error, "reply is null");
        return std::nullopt;
    }
    Record record;
    if (!FromJson(*value, record, error)) return std::nullopt;
    return record;
}

template <class Record>
std::optional<std::vector<Record>> ParseRecordArray(std::string_view text, std::string* error) {
    auto value = ParseText(text, error);
    if (!value) return std::nullopt;
    if (value->is_null()) {
        Fail(error, "reply is null");
        return std::nullopt;
    }
    std::vector<Record> records;
    if (!ReadArray(*value, records, "reply", error)) return std::nullopt;
    return records;
}

// A float written through its shortest decimal form, so 0.1f reads "0.1" on the
// wire rather than the nearest double's seventeen digits.
double ShortFloat(float f) {
    if (!std::isfinite(f)) return 0.0;
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
    if (ec != std::errc()) return f;
    double d = 0;
    std::from_chars(buffer, end, d);
    return d;
}

bool ReadFloatExact(const json& v, float& out, std::string_view key, std::string* error) {
    if (v.is_null()) { out = 0; return true; }
    if (!v.is_number()) return Fail(error, "expected a number for key " + std::string(key));
    out = static_cast<float>(v.get<double>());
    return true;
}

bool FromJsonExact(const json& v, PosVector& out, std::string_view key, std::string* error) {
    if (v.is_null()) { out = {}; return true; }
    if (!v.is_object()) return Fail(error, "expected an object for key " + std::string(key));
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key() == "x" && !ReadFloatExact(it.value(), out.x, "x", error)) return false;
        if (it.key() == "y" && !ReadFloatExact(it.value(), out.y, "y", error)) return false;
        if (it.key() == "z" && !ReadFloatExact(it.value(), out.z, "z", error)) return false;
    }
    return true;
}

ordered_json ToJson(const PosVector& v) {
    ordered_json j;
    j["x"] = ShortFloat(v.x);
    j["y"] = ShortFloat(v.y);
    j["z"] = ShortFloat(v.z);
    return j;
}

}  // namespace

bool FromJson(const json& value, FileData& out, std::string* error) {
    out = FileData{};
    return ForEachKey(value, "a painting", error, [&](std::string_view key, const json& v) {
        if (SameKey(key, "id")) return ReadText(v, out.id, key, error);
        if (SameKey(key, "path")) return ReadText(v, out.path, key, error);
        if (SameKey(key, "originalPath")) return ReadText(v, out.originalPath, key, error);
        if (SameKey(key, "creator1Username")) return ReadText(v, out.creator1Username, key, error);
        if (SameKey(key, "creator2Username")) return ReadText(v, out.creator2Username, key, error);
        if (SameKey(key, "likes")) return ReadInteger(v, out.likes, key, error);
        if (SameKey(key, "authorMaxLikes")) return ReadInteger(v, out.authorMaxLikes, key, error);
        if (SameKey(key, "created")) return ReadInteger(v, out.created, key, error);
        if (SameKey(key, "updated")) return ReadInteger(v, out.updated, key, error);
        return true;
    });
}

bool FromJson(const json& value, FileListResponse& out, std::string* error) {
    out = FileListResponse{};
    return ForEachKey(value, "a feed page", error, [&](std::string_view key, const json& v) {
        if (SameKey(key, "step1")) return ReadArray(v, out.step1, key, error);
        if (SameKey(key, "step2")) return ReadArray(v, out.step2, key, error);
        return true;
    });
}

bool FromJson(const json& value, FeedEntry& out, std::string* error) {
    out = FeedEntry{};
    return ForEachKey(value, "a feed entry", error, [&](std::string_view key, const json& v) {
        if (SameKey(key, "date")) return ReadInteger(v, out.date, key, error);
        if (SameKey(key, "type")) return ReadText(v, out.type, key, error);
        if (SameKey(key, "pieceId")) return ReadText(v, out.pieceId, key, error);
        if (SameKey(key, "path")) return ReadText(v, out.path, key, error);
        if (SameKey(key, "count")) return ReadInteger(v, out.count, key, error);
        return true;
    });
}

bool FromJson(const json& value, UserRecord& out, std::string* error) {
    out = UserRecord{};
    return ForEachKey(value, "a user record", error, [&](std::string_view key, const json& v) {
        if (SameKey(key, "username")) return ReadText(v, out.username, key, error);
        if (SameKey(key, "email")) return ReadText(v, out.email, key, error);
        if (SameKey(key, "id")) return ReadText(v, out.id, key, error);
        if (SameKey(key, "myPieces")) return ReadArray(v, out.myPieces, key, error);
        if (SameKey(key, "feed")) return ReadArray(v, out.feed, key, error);
        if (SameKey(key, "lastCheckedFeed")) return ReadInteger(v, out.lastCheckedFeed, key, error);
        if (SameKey(key, "likedPieces")) return ReadArray(v, out.likedPieces, key, error);
        if (SameKey(key, "draft")) return ReadText(v, out.draft, key, error);
        if (SameKey(key, "draft2")) return ReadText(v, out.draft2, key, error);
        if (SameKey(key, "draft3")) return ReadText(v, out.draft3, key, error);
        if (SameKey(key, "draftPaintingId")) return ReadText(v, out.draftPaintingId, key, error);
        if (SameKey(key, "draft2PaintingId")) return ReadText(v, out.draft2PaintingId, key, error);
        if (SameKey(key, "draft3PaintingId")) return ReadText(v, out.draft3PaintingId, key, error);
        if (SameKey(key, "moderatorMessage")) return ReadText(v, out.moderatorMessage, key, error);
        return true;
    });
}

bool FromJson(const json& value, WeeklyThemeData& out, std::string* error) {
    out = WeeklyThemeData{};
    return ForEachKey(value, "a weekly theme", error, [&](std::string_view key, const json& v) {
        if (SameKey(key, "id")) return ReadText(v, out.id, key, error);
        if (SameKey(key, "weekly")) return ReadBool(v, out.weekly, key, error);
        if (SameKey(key, "start")) return ReadInteger(v, out.start, key, error);
        if (SameKey(key, "end")) return ReadInteger(v, out.end, key, error);
        return true;
    });
}

bool FromJson(const json& value, PlayerPosInfo& out, std::string* error) {
    out = PlayerPosInfo{};
    if (!value.is_object()) return Fail(error, "expected an object for a player position");
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        bool ok = true;
        if (key == "username") {
            ok = v.is_null() || v.is_string() ? (out.username = v.is_null() ? "" : v.get<std::string>(), true)
                                              : Fail(error, "expected text for key username");
        } else if (key == "position") {
            ok = FromJsonExact(v, out.position, key, error);
        } else if (key == "rotation") {
            ok = FromJsonExact(v, out.rotation, key, error);
        } else if (key == "locationId") {
            ok = v.is_null() || v.is_string() ? (out.locationId = v.is_null() ? "" : v.get<std::string>(), true)
                                              : Fail(error, "expected text for key locationId");
        } else if (key == "sing") {
            ok = v.is_null() || v.is_boolean() ? (out.sing = v.is_boolean() && v.get<bool>(), true)
                                                : Fail(error, "expected true or false for key sing");
        }
        if (!ok) return false;
    }
    return true;
}

bool FromJson(const json& value, PlayerPosResult& out, std::string* error) {
    out = PlayerPosResult{};
    if (!value.is_object()) return Fail(error, "expected an object for player positions");
    auto it = value.find("playerPositions");
    if (it == value.end()) return true;
    return ReadArray(*it, out.playerPositions, "playerPositions", error);
}

std::optional<FileData> ParseFileData(std::string_view text, std::string* error) {
    return ParseRecord<FileData>(text, error);
}
std::optional<std::vector<FileData>> ParseFileDataArray(std::string_view text, std::string* error) {
    return ParseRecordArray<FileData>(text, error);
}
std::optional<FileListResponse> ParseFileListResponse(std::string_view text, std::string* error) {
    return ParseRecord<FileListResponse>(text, error);
}
std::optional<UserRecord> ParseUserRecord(std::string_view text, std::string* error) {
    return ParseRecord<UserRecord>(text, error);
}
std::optional<std::vector<WeeklyThemeData>> ParseWeeklyThemes(std::string_view text, std::string* error) {
    return ParseRecordArray<WeeklyThemeData>(text, error);
}
std::optional<PlayerPosInfo> ParsePlayerPosInfo(std::string_view text, std::string* error) {
    return ParseRecord<PlayerPosInfo>(text, error);
}
std::optional<PlayerPosResult> ParsePlayerPosResult(std::string_view text, std::string* error) {
    return ParseRecord<PlayerPosResult>(text, error);
}

ordered_json ToJson(const FileData& r) {
    ordered_json j;
    j["id"] = r.id;
    j["path"] = r.path;
    j["originalPath"] = r.originalPath;
    j["creator1Username"] = r.creator1Username;
    j["creator2Username"] = r.creator2Username;
    j["likes"] = r.likes;
    j["authorMaxLikes"] = r.authorMaxLikes;
    j["created"] = r.created;
    j["updated"] = r.updated;
    return j;
}

ordered_json ToJson(const std::vector<FileData>& records) {
    ordered_json j = ordered_json::array();
    for (const FileData& r : records) j.push_back(ToJson(r));
    return j;
}

ordered_json ToJson(const FileListResponse& r) {
    ordered_json j;
    j["step1"] = ToJson(r.step1);
    j["step2"] = ToJson(r.step2);
    return j;
}

ordered_json ToJson(const FeedEntry& r) {
    ordered_json j;
    j["date"] = r.date;
    j["type"] = r.type;
    j["pieceId"] = r.pieceId;
    j["path"] = r.path;
    j["count"] = r.count;
    return j;
}

ordered_json ToJson(const UserRecord& r) {
    ordered_json j;
    j["username"] = r.username;
    j["email"] = r.email;
    j["id"] = r.id;
    j["myPieces"] = ToJson(r.myPieces);
    ordered_json feed = ordered_json::array();
    for (const FeedEntry& e : r.feed) feed.push_back(ToJson(e));
    j["feed"] = std::move(feed);
    j["lastCheckedFeed"] = r.lastCheckedFeed;
    j["likedPieces"] = ToJson(r.likedPieces);
    j["draft"] = r.draft;
    j["draft2"] = r.draft2;
    j["draft3"] = r.draft3;
    j["draftPaintingId"] = r.draftPaintingId;
    j["draft2PaintingId"] = r.draft2PaintingId;
    j["draft3PaintingId"] = r.draft3PaintingId;
    j["moderatorMessage"] = r.moderatorMessage;
    return j;
}

ordered_json ToJson(const WeeklyThemeData& r) {
    ordered_json j;
    j["id"] = r.id;
    j["weekly"] = r.weekly;
    j["start"] = r.start;
    j["end"] = r.end;
    return j;
}

ordered_json ToJson(const std::vector<WeeklyThemeData>& records) {
    ordered_json j = ordered_json::array();
    for (const WeeklyThemeData& r : records) j.push_back(ToJson(r));
    return j;
}

ordered_json ToJson(const PlayerPosInfo& r) {
    ordered_json j;
    j["username"] = r.username;
    j["position"] = ToJson(r.position);
    j["rotation"] = ToJson(r.rotation);
    j["locationId"] = r.locationId;
    j["sing"] = r.sing;
    return j;
}

ordered_json ToJson(const PlayerPosResult& r) {
    ordered_json positions = ordered_json::array();
    for (const PlayerPosInfo& p : r.playerPositions) positions.push_back(ToJson(p));
    ordered_json j;
    j["playerPositions"] = std::move(positions);
    return j;
}

}  // namespace protocol
