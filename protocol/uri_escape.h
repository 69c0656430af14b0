// Escaping of path segments and query values, and the theme postfix of themed
// paths. The same rules on both sides: the client escapes, the server unescapes.
// No socket, engine or storage code may be included here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace protocol {

// RFC 3986 data escaping: every byte other than letters, digits and "-._~"
// becomes %XX (upper-case hex) of its UTF-8 encoding.
std::string EscapeDataString(std::string_view text);
// Form escaping of a query value: like EscapeDataString, but a space becomes "+".
std::string EscapeQueryValue(std::string_view text);
// Undoes %XX (and "+" as a space when `plusIsSpace`). Nothing for a broken escape.
std::optional<std::string> Unescape(std::string_view text, bool plusIsSpace);

// Empty for no theme, else "/" + EscapeDataString(themeId).
std::string BuildThemePostfix(std::string_view themeId);

}  // namespace protocol
