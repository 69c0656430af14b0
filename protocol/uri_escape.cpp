// One escaping loop and one decoding loop; the contexts differ only in which bytes stay as
// they are and in what a space (or "+") means.
#include "protocol/uri_escape.h"

namespace protocol {
namespace {

// Turns raw bytes into percent-escaped text and back. The public functions choose the rules for
// the shared Escape and Decode loops, and a piece must be decoded with the partner of its escaper,
// because "+" means a space only in the query form. EncodeForm and BuildThemePostfix escape each
// piece before joining, so the separators they add stay distinct from the same characters inside
// the data.
constexpr char HEX[] = "0123456789ABCDEF";

// Plain range tests do not depend on the locale, and bytes from 0x80 up never count as letters, so
// they are escaped.
bool IsAlnum(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// RFC 3986 unreserved characters.
bool KeptInPathSegment(unsigned char c) { return IsAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// The form-urlencoded set: "~" is escaped and "*" is not, unlike in a path segment.
bool KeptInQueryComponent(unsigned char c) { return IsAlnum(c) || c == '*' || c == '-' || c == '.' || c == '_'; }

template <typename Kept>
std::string Escape(std::string_view text, Kept kept, bool spaceAsPlus) {
    std::string out;
    out.reserve(text.size() * 3 / 2);
    for (char ch : text) {
        // Unsigned, or a byte such as 0xE9 could give a negative index into HEX; here it gives 14
        // and 9, written "%E9".
        auto c = static_cast<unsigned char>(ch);
        if (kept(c)) {
            out.push_back(ch);
        } else if (spaceAsPlus && c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 0x0F]);
        }
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Decode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: "%4" fails, while "%41" gives 4 * 16 + 1 = 65,
            // an "A".
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = HexValue(text[i + 1]);
            int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            // Steps over the digits, so decoded output is not decoded again: "%2541" becomes
            // "%41".
            i += 2;
        } else if (plusIsSpace && c == '+') {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::string EscapePathSegment(std::string_view text) { return Escape(text, KeptInPathSegment, false); }

std::string EscapeQueryComponent(std::string_view text) { return Escape(text, KeptInQueryComponent, true); }

std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Each field writes at least "=", so `out` is empty only before the first one, even when
        // names are empty.
        if (!out.empty()) out.push_back('&');
        out += EscapeQueryComponent(name);
        out.push_back('=');
        out += EscapeQueryComponent(value);
    }
    return out;
}

std::optional<std::string> DecodePathSegment(std::string_view text) { return Decode(text, false); }

std::optional<std::string> DecodeQueryComponent(std::string_view text) { return Decode(text, true); }

std::string BuildThemePostfix(std::string_view themeId) {
    if (themeId.empty()) return {};
    return "/" + EscapePathSegment(themeId);
}

}  // namespace protocol
