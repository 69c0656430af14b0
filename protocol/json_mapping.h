// JSON mapping of the server records, the same code on both sides of the wire.
//
// Reading: keys are matched to field names without regard to letter case, keys
// without a field are ignored, missing keys and null values leave the default
// (empty text, 0, false, empty array); a value of the wrong kind makes the whole
// parse fail. The position records are the exception: their keys are exact and
// are written in a fixed order (username, position, rotation, locationId, sing).
//
// Every Parse* function returns nothing for malformed input and, when `error` is
// given, says why. No socket, engine or storage code may be included here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "protocol/records.h"

namespace protocol {

// From reply text.
std::optional<FileData> ParseFileData(std::string_view text, std::string* error = nullptr);
std::optional<std::vector<FileData>> ParseFileDataArray(std::string_view text, std::string* error = nullptr);
std::optional<FileListResponse> ParseFileListResponse(std::string_view text, std::string* error = nullptr);
std::optional<UserRecord> ParseUserRecord(std::string_view text, std::string* error = nullptr);
std::optional<std::vector<WeeklyThemeData>> ParseWeeklyThemes(std::string_view text, std::string* error = nullptr);
std::optional<PlayerPosInfo> ParsePlayerPosInfo(std::string_view text, std::string* error = nullptr);
std::optional<PlayerPosResult> ParsePlayerPosResult(std::string_view text, std::string* error = nullptr);

// From an already parsed value; false (and `error`) when it does not fit the record.
bool FromJson(const nlohmann::json& value, FileData& out, std::string* error = nullptr);
bool FromJson(const nlohmann::json& value, FileListResponse& out, std::string* error = nullptr);
bool FromJson(const nlohmann::json& value, FeedEntry& out, std::string* error = nullptr);
bool FromJson(const nlohmann::json& value, UserRecord& out, std::string* error = nullptr);
bool FromJson(const nlohmann::json& value, WeeklyThemeData& out, std::string* error = nullptr);
bool FromJson(const nlohmann::json& value, PlayerPosInfo& out, std::string* error = nullptr);
bool FromJson(const nlohmann::json& value, PlayerPosResult& out, std::string* error = nullptr);

// Writing, keys in declaration order. The client-side byte caches are never written.
nlohmann::ordered_json ToJson(const FileData& record);
nlohmann::ordered_json ToJson(const FileListResponse& record);  // both arrays always present
nlohmann::ordered_json ToJson(const FeedEntry& record);
nlohmann::ordered_json ToJson(const UserRecord& record);
nlohmann::ordered_json ToJson(const WeeklyThemeData& record);
nlohmann::ordered_json ToJson(const PlayerPosInfo& record);
nlohmann::ordered_json ToJson(const PlayerPosResult& record);
nlohmann::ordered_json ToJson(const std::vector<FileData>& records);
nlohmann::ordered_json ToJson(const std::vector<WeeklyThemeData>& records);

// Compact JSON text of any record above.
template <class Record>
std::string ToJsonText(const Record& record) {
    return ToJson(record).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace protocol
