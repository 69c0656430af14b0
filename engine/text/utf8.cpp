// UTF-8 decoding with replacement of malformed sequences; no allocation beyond the result.
#include "engine/text/utf8.h"

namespace engine {

namespace {

// Decodes one code point at text[i]; sets len to the bytes consumed (at least 1).
char32_t DecodeAt(std::string_view text, size_t i, size_t& len) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // tests.
    auto b0 = static_cast<unsigned char>(text[i]);
    // Stays 1 on each failure path, so decoding resumes at the very next byte and a valid
    // character after a broken sequence is kept.
    len = 1;
    if (b0 < 0x80) return b0;
    int need;
    char32_t cp;
    // The lead byte gives the number of continuation bytes and the top bits of the value.
    if ((b0 & 0xE0) == 0xC0) { need = 1; cp = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { need = 2; cp = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { need = 3; cp = b0 & 0x07; }
    else return Utf8::REPLACEMENT;
    for (int k = 1; k <= need; ++k) {
        if (i + k >= text.size()) return Utf8::REPLACEMENT;
        auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return Utf8::REPLACEMENT;
        // For C3 A9, 0x03 shifted by six and joined with 0x29 gives U+00E9.
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t MIN_FOR[4] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, surrogates and values beyond Unicode. C0 80 would give 0, below the
    // two-byte minimum of 0x80.
    if (cp < MIN_FOR[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Utf8::REPLACEMENT;
    len = static_cast<size_t>(need) + 1;
    return cp;
}

}  // namespace

std::u32string Utf8::Decode(std::string_view text) {
    std::u32string out;
    // A code point takes at least one byte, so this is enough room.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t len;
        out.push_back(DecodeAt(text, i, len));
        i += len;
    }
    return out;
}

void Utf8::Append(std::string& out, char32_t cp) {
    // Replacing invalid values first keeps the appended bytes valid UTF-8.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        // U+1F600 becomes F0 9F 98 80.
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Utf8::Encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) Append(out, cp);
    return out;
}

size_t Utf8::SequenceLength(std::string_view text, size_t i) {
    // Zero only past the end; callers that loop check the bound first, so they always advance.
    if (i >= text.size()) return 0;
    size_t len;
    DecodeAt(text, i, len);
    return len;
}

size_t Utf8::ByteOffset(std::string_view text, size_t index) {
    size_t i = 0;
    while (index > 0 && i < text.size()) {
        i += SequenceLength(text, i);
        --index;
    }
    return i;
}

// Steps with the same decoder as Decode, so the count equals the decoded length, replacements
// included.
size_t Utf8::Length(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); i += SequenceLength(text, i)) ++n;
    return n;
}

}  // namespace engine
