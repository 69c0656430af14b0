// Fuzzes the session-token scheme's readers: the token exchange's reply as the client
// reads it (quotes, Base64, separated fields) and the token string as the server
// splits it. What reads must be what the writer of the other side would have sent:
// a reply with its numbers re-encodes to the same fields, and a token string whose
// number is canonical rebuilds to the same text. Depends on the protocol only.
#include <charconv>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "protocol/token_scheme.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    size_t serverTokenLength = input.Pick(48);
    std::string text(input.Rest());

    protocol::DecodedTokenReply decoded = protocol::DecodeTokenReply(text);
    FUZZ_CHECK(decoded.fields >= 0 && decoded.fields <= 4);
    FUZZ_CHECK(decoded.fields == 4 || !decoded.reply.sTs);
    if (decoded.fields >= 3) {
        protocol::DecodedTokenReply again = protocol::DecodeTokenReply(protocol::EncodeTokenReply(decoded.reply));
        FUZZ_CHECK(again.fields == decoded.fields);
        FUZZ_CHECK(again.reply.token == decoded.reply.token && again.reply.tsMod == decoded.reply.tsMod &&
                   again.reply.validUntil == decoded.reply.validUntil && again.reply.sTs == decoded.reply.sTs);
    }
    if (auto bytes = protocol::Base64Decode(text)) {
        FUZZ_CHECK(protocol::Base64Decode(protocol::Base64Encode(*bytes)) == bytes);
    }

    if (auto parts = protocol::SplitTokenString(text, serverTokenLength)) {
        FUZZ_CHECK(parts->gameId.size() == protocol::GAME_ID_LENGTH);
        FUZZ_CHECK(parts->serverToken.size() == serverTokenLength);
        const std::string& number = parts->numberText;
        int64_t value = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (ec == std::errc() && end == number.data() + number.size() && std::to_string(value) == number) {
            FUZZ_CHECK(protocol::BuildTokenString(parts->gameId, parts->serverToken, value) == text);
        }
    }
    protocol::IsValidGameId(text);
    return 0;
}
