// Byte-wise escaping; multi-byte UTF-8 characters come out as one "%XX" per byte.
#include "engine/http/url_escape.h"

namespace engine {
namespace {

// Escaping copies permitted bytes and sends the rest through AppendPercent(), while Unescape()
// reads the pairs back with HexValue(). FormEncode() applies the query escaping to both sides of
// each field and adds the separators itself, so its input must not be escaped beforehand.
constexpr char HEX[] = "0123456789ABCDEF";

bool IsAlnum(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The unsigned type keeps both table indexes within 0 to 15; byte 0xE9 gives indexes 14 and 9,
// hence "%E9".
void AppendPercent(std::string& out, unsigned char c) {
    out.push_back('%');
    out.push_back(HEX[c >> 4]);
    out.push_back(HEX[c & 0x0F]);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string UrlEscape::EscapeQueryValue(std::string_view text) {
    std::string out;
    // A guess at half as much again; text made up of escaped bytes needs three times its size, and
    // the string then grows by itself.
    out.reserve(text.size() * 3 / 2);
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (IsAlnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
            out.push_back(ch);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            AppendPercent(out, c);
        }
    }
    return out;
}

std::string UrlEscape::EscapeDataString(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3 / 2);
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (IsAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(ch);
        } else {
            AppendPercent(out, c);
        }
    }
    return out;
}

std::string UrlEscape::Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Decoded bytes are not scanned again, so "%2B" yields a real plus sign while a bare one
        // yields a space.
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            // For "%41" this gives 4 * 16 + 1 = 65, the letter A. The index then skips the two
            // digits, and the loop steps past the percent sign.
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string UrlEscape::FormEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // After the first field the output holds at least "=", so the separator is right even when
        // a name and value are both empty.
        if (!out.empty()) out.push_back('&');
        out += EscapeQueryValue(name);
        out.push_back('=');
        out += EscapeQueryValue(value);
    }
    return out;
}

}  // namespace engine
