// Game ids, token strings and the token reply.
#include "protocol/token_scheme.h"

#include <charconv>

#include <sodium.h>

namespace protocol {

// Makes and checks game ids, weaves an id, a server token and a number into one token string and
// takes it apart again, and packs the token reply as Base64 text. BuildTokenString and
// SplitTokenString mirror each other: both must visit the three parts in the same order with the
// same offset cycle, or the parts come back mixed. Replies pass through Base64Encode on the way
// out and through Base64Decode and ParseInt64 on the way in. Callers that pass no settings share
// the one object built here on first use.
const TokenSettings& TokenSettings::Default() {
    static const TokenSettings settings;
    return settings;
}

// The alphabet must not be empty: `size() - 1` would wrap around to a huge upper bound.
std::string MakeGameId(std::mt19937& rng, const TokenSettings& settings) {
    std::string id;
    id.reserve(32);
    std::uniform_int_distribution<size_t> pick(0, settings.alphabet.size() - 1);
    for (int i = 0; i < GAME_ID_RANDOM_LENGTH; ++i) id.push_back(settings.alphabet[pick(rng)]);
    // The highest position is 22, in front of the last drawn character, so the marker can never
    // end the id, as IsValidGameId demands.
    std::uniform_int_distribution<size_t> where(0, GAME_ID_RANDOM_LENGTH - 1);
    id.insert(id.begin() + static_cast<std::ptrdiff_t>(where(rng)), settings.marker);
    return id;
}

bool IsValidGameId(std::string_view id, const TokenSettings& settings) {
    // The length test comes first, so `back()` is never called on an empty id.
    if (id.size() != GAME_ID_LENGTH || id.back() == settings.marker) return false;
    int markers = 0;
    for (char c : id) {
        if (c == settings.marker) {
            ++markers;
        } else if (settings.alphabet.find(c) == std::string::npos) {
            return false;
        }
    }
    return markers == 1;
}

namespace {

// `position` counts along the whole interleaved string, not within one part. With the default
// cycle, position 5 gives 5 % 4 = 1, so an offset of 4. An empty cycle means no offset and must
// return before the modulo divides by zero.
int OffsetAt(const TokenSettings& settings, size_t position) {
    if (settings.offsetCycle.empty()) return 0;
    return settings.offsetCycle[position % settings.offsetCycle.size()];
}

}  // namespace

std::string BuildTokenString(std::string_view gameId, std::string_view serverToken, int64_t tsModPlusSTs,
                             const TokenSettings& settings) {
    std::string number = std::to_string(tsModPlusSTs);
    std::string_view parts[3] = {gameId, serverToken, number};
    size_t used[3] = {0, 0, 0};
    std::string out;
    out.reserve(gameId.size() + serverToken.size() + number.size());
    // A part that runs out drops out of the later rounds: "ab", "x" and "12" become "ax1b2".
    while (used[0] < parts[0].size() || used[1] < parts[1].size() || used[2] < parts[2].size()) {
        for (int p = 0; p < 3; ++p) {
            if (used[p] < parts[p].size()) out.push_back(parts[p][used[p]++]);
        }
    }
    // Offsets go on after interleaving because they follow final positions: "ax1b2" becomes
    // "c|2e4" with the default cycle.
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] + OffsetAt(settings, i));
    return out;
}

std::optional<TokenStringParts> SplitTokenString(std::string_view tokenString, size_t serverTokenLength,
                                                 const TokenSettings& settings) {
    // Leaves at least one character for the number and keeps the subtraction below from wrapping.
    if (tokenString.size() <= GAME_ID_LENGTH + serverTokenLength) return std::nullopt;
    size_t lengths[3] = {GAME_ID_LENGTH, serverTokenLength, tokenString.size() - GAME_ID_LENGTH - serverTokenLength};
    if (lengths[2] > 20) return std::nullopt;  // longer than any 64-bit decimal
    std::string parts[3];
    size_t taken[3] = {0, 0, 0};
    size_t position = 0;
    while (position < tokenString.size()) {
        for (int p = 0; p < 3 && position < tokenString.size(); ++p) {
            // A full part is skipped without using up a position, just as an exhausted one is when
            // building.
            if (taken[p] >= lengths[p]) continue;
            // Read as unsigned so that a byte above 0x7f does not turn negative. Only the
            // printable range is checked here, not the id's form or the number's digits.
            int code = static_cast<unsigned char>(tokenString[position]) - OffsetAt(settings, position);
            if (code < 0x20 || code > 0x7e) return std::nullopt;
            parts[p].push_back(static_cast<char>(code));
            ++taken[p];
            ++position;
        }
    }
    return TokenStringParts{std::move(parts[0]), std::move(parts[1]), std::move(parts[2])};
}

std::string Base64Encode(std::string_view bytes) {
    // sodium_init returns 1 when it has already run, so only a negative result is a failure.
    if (sodium_init() < 0) return {};
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating zero
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    if (sodium_init() < 0) return std::nullopt;
    // Three bytes for each four characters, plus three for an incomplete group: 10 characters
    // reserve 9 bytes.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t length = 0;
    const char* end = nullptr;
    // Given an `end` pointer, libsodium stops at a foreign character and still reports success, so
    // comparing `end` is what refuses trailing text.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

std::string EncodeTokenReply(const TokenReply& reply) {
    std::string text = reply.token;
    text += TOKEN_REPLY_SEPARATOR;
    text += std::to_string(reply.tsMod);
    text += TOKEN_REPLY_SEPARATOR;
    text += std::to_string(reply.validUntil);
    if (reply.sTs) {
        text += TOKEN_REPLY_SEPARATOR;
        text += std::to_string(*reply.sTs);
    }
    return Base64Encode(text);
}

namespace {

// The whole text must be one number: "12a", a leading "+" or a value beyond 64 bits fails.
bool ParseInt64(std::string_view text, int64_t& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

DecodedTokenReply DecodeTokenReply(std::string_view body) {
    DecodedTokenReply result;
    std::string unquoted;
    unquoted.reserve(body.size());
    for (char c : body) {
        if (c != '"') unquoted.push_back(c);
    }
    auto decoded = Base64Decode(unquoted);
    if (!decoded) return result;
    std::vector<std::string_view> fields;
    // The fields are views into `decoded`, which must outlive them.
    std::string_view rest(*decoded);
    while (true) {
        size_t at = rest.find(TOKEN_REPLY_SEPARATOR);
        // With no separator left, `substr` takes the remainder, so there is at least one field,
        // even if empty.
        fields.push_back(rest.substr(0, at));
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + TOKEN_REPLY_SEPARATOR.size());
    }
    result.reply.token = std::string(fields[0]);
    result.fields = 1;
    int64_t value = 0;
    // Parsing goes through `value`, so a field that fails leaves its default in the reply.
    if (fields.size() < 2 || !ParseInt64(fields[1], value)) return result;
    result.reply.tsMod = value;
    result.fields = 2;
    if (fields.size() < 3 || !ParseInt64(fields[2], value)) return result;
    result.reply.validUntil = value;
    result.fields = 3;
    if (fields.size() < 4 || !ParseInt64(fields[3], value)) return result;
    result.reply.sTs = value;
    result.fields = 4;
    return result;
}

}  // namespace protocol
