// UTF-8 to code points and back. Invalid bytes decode as U+FFFD so that text from
// anywhere (players, the network, files) can always be laid out. Depends on nothing.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Utf8 {
public:
    static constexpr char32_t REPLACEMENT = 0xFFFD;
    static std::u32string Decode(std::string_view text);
    static std::string Encode(std::u32string_view text);
    static void Append(std::string& out, char32_t cp);
    // Number of bytes of the code point that starts at text[i] (1 for a stray byte).
    static size_t SequenceLength(std::string_view text, size_t i);
    // Byte offset of code point number `index` (clamped to the end).
    static size_t ByteOffset(std::string_view text, size_t index);
    static size_t Length(std::string_view text);
};

}  // namespace engine
