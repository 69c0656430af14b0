// JSON mapping of the server records. Each record's keys are listed once, in one table of
// fields (key, member, and through the member its kind) that both directions walk: writing
// goes down the table in order, reading looks every key of the object up in it. A key
// cannot then be spelt one way when written and another when read. The ordinary records
// are read leniently (keys in any letter case, numbers and true/false also as text); the
// position records exactly.
#include "protocol/json_mapping.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <variant>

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

// Lenient: keys match in any letter case, a number or true/false is taken as text, a whole
// number or true/false may come as text. Exact: keys match as written and text and
// true/false come only as themselves.
enum class Reading { Lenient, Exact };

// Every kind of member a record table can name. Every key is optional when reading (a
// missing key or null leaves the default: empty text, 0, false, empty array) and always
// written.
template <class Record>
using Member = std::variant<std::string Record::*, int32_t Record::*, int64_t Record::*, bool Record::*,
                            float Record::*, PosVector Record::*, std::vector<FileData> Record::*,
                            std::vector<FeedEntry> Record::*, std::vector<PlayerPosInfo> Record::*>;

template <class Record>
struct Field {
    const char* key;
    Member<Record> member;
};

// One specialisation per record: WHAT names it in errors, READING says how its keys and
// values are read, FIELDS lists its keys in the order they are written.
template <class Record>
struct Schema;

template <>
struct Schema<FileData> {
    static constexpr const char* WHAT = "a painting";
    static constexpr Reading READING = Reading::Lenient;
    // The client-side byte caches have no key: they are never written or read.
    static constexpr Field<FileData> FIELDS[] = {
        {"id", &FileData::id},
        {"path", &FileData::path},
        {"originalPath", &FileData::originalPath},
        {"creator1Username", &FileData::creator1Username},
        {"creator2Username", &FileData::creator2Username},
        {"likes", &FileData::likes},
        {"authorMaxLikes", &FileData::authorMaxLikes},
        {"created", &FileData::created},
        {"updated", &FileData::updated},
    };
};

template <>
struct Schema<FileListResponse> {
    static constexpr const char* WHAT = "a feed page";
    static constexpr Reading READING = Reading::Lenient;
    static constexpr Field<FileListResponse> FIELDS[] = {
        {"step1", &FileListResponse::step1},
        {"step2", &FileListResponse::step2},
    };
};

template <>
struct Schema<FeedEntry> {
    static constexpr const char* WHAT = "a feed entry";
    static constexpr Reading READING = Reading::Lenient;
    static constexpr Field<FeedEntry> FIELDS[] = {
        {"date", &FeedEntry::date},
        {"type", &FeedEntry::type},
        {"pieceId", &FeedEntry::pieceId},
        {"path", &FeedEntry::path},
        {"count", &FeedEntry::count},
    };
};

template <>
struct Schema<UserRecord> {
    static constexpr const char* WHAT = "a user record";
    static constexpr Reading READING = Reading::Lenient;
    static constexpr Field<UserRecord> FIELDS[] = {
        {"username", &UserRecord::username},
        {"email", &UserRecord::email},
        {"id", &UserRecord::id},
        {"myPieces", &UserRecord::myPieces},
        {"feed", &UserRecord::feed},
        {"lastCheckedFeed", &UserRecord::lastCheckedFeed},
        {"likedPieces", &UserRecord::likedPieces},
        {"draft", &UserRecord::draft},
        {"draft2", &UserRecord::draft2},
        {"draft3", &UserRecord::draft3},
        {"draftPaintingId", &UserRecord::draftPaintingId},
        {"draft2PaintingId", &UserRecord::draft2PaintingId},
        {"draft3PaintingId", &UserRecord::draft3PaintingId},
        {"moderatorMessage", &UserRecord::moderatorMessage},
    };
};

template <>
struct Schema<WeeklyThemeData> {
    static constexpr const char* WHAT = "a weekly theme";
    static constexpr Reading READING = Reading::Lenient;
    static constexpr Field<WeeklyThemeData> FIELDS[] = {
        {"id", &WeeklyThemeData::id},
        {"weekly", &WeeklyThemeData::weekly},
        {"start", &WeeklyThemeData::start},
        {"end", &WeeklyThemeData::end},
    };
};

template <>
struct Schema<PosVector> {
    static constexpr const char* WHAT = "a vector";
    static constexpr Reading READING = Reading::Exact;
    static constexpr Field<PosVector> FIELDS[] = {
        {"x", &PosVector::x},
        {"y", &PosVector::y},
        {"z", &PosVector::z},
    };
};

template <>
struct Schema<PlayerPosInfo> {
    static constexpr const char* WHAT = "a player position";
    static constexpr Reading READING = Reading::Exact;
    static constexpr Field<PlayerPosInfo> FIELDS[] = {
        {"username", &PlayerPosInfo::username},
        {"position", &PlayerPosInfo::position},
        {"rotation", &PlayerPosInfo::rotation},
        {"locationId", &PlayerPosInfo::locationId},
        {"sing", &PlayerPosInfo::sing},
    };
};

template <>
struct Schema<PlayerPosResult> {
    static constexpr const char* WHAT = "player positions";
    static constexpr Reading READING = Reading::Exact;
    static constexpr Field<PlayerPosResult> FIELDS[] = {
        {"playerPositions", &PlayerPosResult::playerPositions},
    };
};

// ---- Reading. Null leaves the default; a value of another kind is an error.

bool ReadValue(const json& v, std::string& out, std::string_view key, Reading reading, std::string* error) {
    if (v.is_null()) { out.clear(); return true; }
    if (v.is_string()) { out = v.get<std::string>(); return true; }
    if (reading == Reading::Lenient && (v.is_number() || v.is_boolean())) { out = v.dump(); return true; }
    return Fail(error, "expected text for key " + std::string(key));
}

template <class Int>
bool ReadInteger(const json& v, Int& out, std::string_view key, Reading reading, std::string* error) {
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
    if (reading == Reading::Lenient && v.is_string()) {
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

bool ReadValue(const json& v, int32_t& out, std::string_view key, Reading reading, std::string* error) {
    return ReadInteger(v, out, key, reading, error);
}

bool ReadValue(const json& v, int64_t& out, std::string_view key, Reading reading, std::string* error) {
    return ReadInteger(v, out, key, reading, error);
}

bool ReadValue(const json& v, bool& out, std::string_view key, Reading reading, std::string* error) {
    if (v.is_null()) { out = false; return true; }
    if (v.is_boolean()) { out = v.get<bool>(); return true; }
    if (reading == Reading::Lenient) {
        if (v.is_number_integer() || v.is_number_unsigned()) { out = v.get<int64_t>() != 0; return true; }
        if (v.is_string()) {
            const std::string& s = v.get_ref<const std::string&>();
            if (SameKey(s, "true")) { out = true; return true; }
            if (SameKey(s, "false")) { out = false; return true; }
        }
    }
    return Fail(error, "expected true or false for key " + std::string(key));
}

// Floats only ever come as numbers, in either reading.
bool ReadValue(const json& v, float& out, std::string_view key, Reading, std::string* error) {
    if (v.is_null()) { out = 0; return true; }
    if (!v.is_number()) return Fail(error, "expected a number for key " + std::string(key));
    out = static_cast<float>(v.get<double>());
    return true;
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

template <class Record>
bool ReadValue(const json& v, std::vector<Record>& out, std::string_view key, Reading, std::string* error) {
    return ReadArray(v, out, key, error);
}

template <class Record>
const Field<Record>* FindField(std::string_view key) {
    for (const Field<Record>& field : Schema<Record>::FIELDS) {
        bool same = Schema<Record>::READING == Reading::Lenient ? SameKey(key, field.key) : key == field.key;
        if (same) return &field;
    }
    return nullptr;
}

// Reads every key of the object `v` that the record's table knows; other keys are skipped.
template <class Record>
bool ReadFields(const json& v, Record& out, std::string* error) {
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& key = it.key();
        const Field<Record>* field = FindField<Record>(key);
        if (!field) continue;
        bool ok = std::visit(
            [&](auto member) { return ReadValue(it.value(), out.*member, key, Schema<Record>::READING, error); },
            field->member);
        if (!ok) return false;
    }
    return true;
}

// A whole record: anything but an object is an error.
template <class Record>
bool ReadRecord(const json& v, Record& out, std::string* error) {
    out = Record{};
    if (!v.is_object()) return Fail(error, std::string("expected an object for ") + Schema<Record>::WHAT);
    return ReadFields(v, out, error);
}

// A record held inside another as an object value: null leaves the default.
bool ReadValue(const json& v, PosVector& out, std::string_view key, Reading, std::string* error) {
    out = PosVector{};
    if (v.is_null()) return true;
    if (!v.is_object()) return Fail(error, "expected an object for key " + std::string(key));
    return ReadFields(v, out, error);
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

// ---- Writing, in table order.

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

template <class Record>
ordered_json WriteRecord(const Record& record);

ordered_json WriteValue(const std::string& v) { return v; }
ordered_json WriteValue(int32_t v) { return v; }
ordered_json WriteValue(int64_t v) { return v; }
ordered_json WriteValue(bool v) { return v; }
ordered_json WriteValue(float v) { return ShortFloat(v); }
ordered_json WriteValue(const PosVector& v) { return WriteRecord(v); }

template <class Record>
ordered_json WriteValue(const std::vector<Record>& records) {
    ordered_json j = ordered_json::array();
    for (const Record& r : records) j.push_back(WriteRecord(r));
    return j;
}

template <class Record>
ordered_json WriteRecord(const Record& record) {
    ordered_json j;
    for (const Field<Record>& field : Schema<Record>::FIELDS)
        j[field.key] = std::visit([&](auto member) { return WriteValue(record.*member); }, field.member);
    return j;
}

}  // namespace

bool FromJson(const json& value, FileData& out, std::string* error) { return ReadRecord(value, out, error); }
bool FromJson(const json& value, FileListResponse& out, std::string* error) { return ReadRecord(value, out, error); }
bool FromJson(const json& value, FeedEntry& out, std::string* error) { return ReadRecord(value, out, error); }
bool FromJson(const json& value, UserRecord& out, std::string* error) { return ReadRecord(value, out, error); }
bool FromJson(const json& value, WeeklyThemeData& out, std::string* error) { return ReadRecord(value, out, error); }
bool FromJson(const json& value, PlayerPosInfo& out, std::string* error) { return ReadRecord(value, out, error); }
bool FromJson(const json& value, PlayerPosResult& out, std::string* error) { return ReadRecord(value, out, error); }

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

ordered_json ToJson(const FileData& record) { return WriteRecord(record); }
ordered_json ToJson(const FileListResponse& record) { return WriteRecord(record); }
ordered_json ToJson(const FeedEntry& record) { return WriteRecord(record); }
ordered_json ToJson(const UserRecord& record) { return WriteRecord(record); }
ordered_json ToJson(const WeeklyThemeData& record) { return WriteRecord(record); }
ordered_json ToJson(const PlayerPosInfo& record) { return WriteRecord(record); }
ordered_json ToJson(const PlayerPosResult& record) { return WriteRecord(record); }
ordered_json ToJson(const std::vector<FileData>& records) { return WriteValue(records); }
ordered_json ToJson(const std::vector<WeeklyThemeData>& records) { return WriteValue(records); }

}  // namespace protocol
