// The session-token scheme shared by client and server.
//
// The client makes a game id for each run (23 characters of an alphabet plus one
// marker character, never last), exchanges it for a server token with
// "token?id=", and then sends with every request a token string: the game id,
// the server token and the decimal sum of the two issued numbers interleaved one
// character at a time, each character raised by an offset that repeats in a short
// cycle. The alphabet, marker and cycle are deployment settings; their defaults
// live here once so the two sides cannot drift apart.
//
// The token reply is Base64 of "token|-|-|tsMod|-|-|validUntil[|-|-|sTs]".
// No socket, engine or storage code may be included here.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace protocol {

constexpr int GAME_ID_RANDOM_LENGTH = 23;  // characters drawn from the alphabet
constexpr int GAME_ID_LENGTH = 24;         // with the marker inserted
constexpr std::string_view TOKEN_REPLY_SEPARATOR = "|-|-|";

constexpr std::string_view DEFAULT_GAME_ID_ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr char DEFAULT_GAME_ID_MARKER = '-';
// Small offsets keep every raised character of the ASCII alphabets printable.
inline const std::vector<int>& DefaultOffsetCycle() {
    static const std::vector<int> cycle{2, 4, 1, 3};
    return cycle;
}

struct TokenSettings {
    std::string alphabet{DEFAULT_GAME_ID_ALPHABET};
    char marker = DEFAULT_GAME_ID_MARKER;  // must not be in `alphabet`
    std::vector<int> offsetCycle = DefaultOffsetCycle();

    static const TokenSettings& Default();
};

// A new game id: 23 uniform draws from the alphabet, then the marker inserted at a
// uniform position 0..22.
std::string MakeGameId(std::mt19937& rng, const TokenSettings& settings = TokenSettings::Default());
// True for exactly 24 characters: one marker (not last), the rest from the alphabet.
bool IsValidGameId(std::string_view id, const TokenSettings& settings = TokenSettings::Default());

// The token string sent as "?token=" (before query escaping).
std::string BuildTokenString(std::string_view gameId, std::string_view serverToken, int64_t tsModPlusSTs,
                             const TokenSettings& settings = TokenSettings::Default());

// The three parts of a token string, as the server reads them back.
struct TokenStringParts {
    std::string gameId;
    std::string serverToken;
    std::string numberText;  // decimal text of tsMod + sTs
};
// Undoes BuildTokenString given the server token's length (the game id's is fixed).
// Nothing when the text cannot be one of ours.
std::optional<TokenStringParts> SplitTokenString(std::string_view tokenString, size_t serverTokenLength,
                                                 const TokenSettings& settings = TokenSettings::Default());

// The token exchange's reply.
struct TokenReply {
    std::string token;
    int64_t tsMod = 0;
    int64_t validUntil = 0;  // ms since 1970-01-01 UTC
    std::optional<int64_t> sTs;
};
// Base64 of the fields joined by the separator (sTs written when present).
std::string EncodeTokenReply(const TokenReply& reply);
// Reads a reply body: double quotes removed, Base64 decoded, split on the separator.
// Fields are taken in order and reading stops at the first that fails, so `fields`
// says how many were read (token = 1, tsMod = 2, validUntil = 3, sTs = 4).
struct DecodedTokenReply {
    TokenReply reply;
    int fields = 0;
};
DecodedTokenReply DecodeTokenReply(std::string_view body);

// Standard Base64 with padding.
std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace protocol
