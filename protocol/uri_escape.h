// Percent escaping of the pieces of a URL and of form bodies, and the theme postfix of
// themed paths: the one set of rules the client uses to build requests and the server uses
// to read them. Two escapings, each named after where its output goes:
//   - a path segment keeps the RFC 3986 unreserved characters (letters, digits, "-._~");
//   - a query component or form field keeps letters, digits and "*-._" and writes a space
//     as "+" (application/x-www-form-urlencoded).
// Both work byte by byte, so a multi-byte UTF-8 character becomes one "%XX" per byte, with
// upper-case hex. Pure functions; no socket, engine or storage code may be included here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace protocol {

// One path segment ("/" is escaped too): letters, digits and "-._~" stay, every other byte
// becomes "%XX".
std::string EscapePathSegment(std::string_view text);
// One query parameter name or value, or one form field name or value: letters, digits and
// "*-._" stay, a space becomes "+", every other byte becomes "%XX".
std::string EscapeQueryComponent(std::string_view text);
// An application/x-www-form-urlencoded body: "name=value&name=value" in the given order,
// both sides escaped as query components.
std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields);

// Undoes "%XX" (either hex case); "+" stays "+". Nothing when a "%" is not followed by two
// hex digits.
std::optional<std::string> DecodePathSegment(std::string_view text);
// Undoes "%XX" (either hex case) and reads "+" as a space, for query strings and form
// bodies. Nothing when a "%" is not followed by two hex digits.
std::optional<std::string> DecodeQueryComponent(std::string_view text);

// Empty for no theme, else "/" + EscapePathSegment(themeId).
std::string BuildThemePostfix(std::string_view themeId);

}  // namespace protocol
