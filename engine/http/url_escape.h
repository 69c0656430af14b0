// URL escaping for building request URLs and form bodies: the form-URL escaping of a query
// value (application/x-www-form-urlencoded, space as "+") and RFC 3986 data escaping (every
// byte other than letters, digits and "-._~" percent-encoded). Pure functions on UTF-8
// text; no dependencies beyond the standard library.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class UrlEscape {
public:
    // Form escaping of one query or form value: letters, digits and "*-._" stay, a space
    // becomes "+", every other byte becomes "%XX" (upper-case hex).
    static std::string EscapeQueryValue(std::string_view text);
    // RFC 3986 data escaping: letters, digits and "-._~" stay, every other byte "%XX".
    static std::string EscapeDataString(std::string_view text);
    // Reverses either escaping ("+" read as a space); malformed "%" sequences stay as they are.
    static std::string Unescape(std::string_view text);
    // "name=value&name=value" with both sides form-escaped, in the given order.
    static std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);
};

}  // namespace engine
