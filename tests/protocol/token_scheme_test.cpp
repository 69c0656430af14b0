// Game ids, token strings, the token reply, painting ids and escaping.
#include "protocol/file_id.h"
#include "protocol/token_scheme.h"
#include "protocol/uri_escape.h"

#include <gtest/gtest.h>

namespace protocol {
namespace {

// The fixed seed makes the 2000 draws the same on each run. With 23 allowed places for the marker
// in 24 characters, that many draws are enough to expect it in first place at least once.
TEST(TokenSchemeTest, GameIdsHaveOneMarkerNeverLast) {
    std::mt19937 rng(5);
    const TokenSettings& s = TokenSettings::Default();
    EXPECT_EQ(s.alphabet.find(s.marker), std::string::npos);
    bool markerFirst = false;
    for (int i = 0; i < 2000; ++i) {
        std::string id = MakeGameId(rng);
        ASSERT_EQ(id.size(), 24u);
        ASSERT_TRUE(IsValidGameId(id)) << id;
        ASSERT_NE(id.back(), s.marker);
        markerFirst |= id.front() == s.marker;
    }
    EXPECT_TRUE(markerFirst);
    // All four refused ids are 24 characters long, so length cannot be what gets them refused.
    EXPECT_FALSE(IsValidGameId("abcdefghijklmnopqrstuvw-"));  // marker last
    EXPECT_FALSE(IsValidGameId("abcdefghijklmnopqrstuvwx"));  // no marker
    EXPECT_FALSE(IsValidGameId("a-cdefghijk-mnopqrstuvwx"));  // two markers
    EXPECT_FALSE(IsValidGameId("a-cdefghijk/mnopqrstuvwx"));  // outside the alphabet
}

TEST(TokenSchemeTest, TokenStringInterleavesRaisesAndSplitsBack) {
    TokenSettings s;
    s.offsetCycle = {0};
    // One character is taken from each text in turn: a X 1, then b Y 2. XY is then used up, so c 3
    // follows, and 4 5 close the string.
    EXPECT_EQ(BuildTokenString("abc", "XY", 12345, s), "aX1bY2c345");
    s.offsetCycle = {1, 2};
    // The offsets repeat by position: a+1 is b, b+2 is d, and the third character starts the cycle
    // again, so 1+1 is 2.
    EXPECT_EQ(BuildTokenString("a", "b", 1, s), "bd2");
    std::mt19937 rng(1);
    std::string gameId = MakeGameId(rng);
    std::string serverToken = "0123456789abcdef0123456789abcdef";
    std::string text = BuildTokenString(gameId, serverToken, 1766430000123);
    for (char c : text) EXPECT_TRUE(c > 0x20 && c < 0x7f) << static_cast<int>(c);
    // The joined text holds no separators, so the caller has to supply the server token's length
    // for the split.
    auto parts = SplitTokenString(text, serverToken.size());
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->gameId, gameId);
    EXPECT_EQ(parts->serverToken, serverToken);
    EXPECT_EQ(parts->numberText, "1766430000123");
    EXPECT_FALSE(SplitTokenString("short", serverToken.size()));
}

TEST(TokenSchemeTest, TokenReplyFieldsQuotesAndBadInput) {
    TokenReply reply{"tok", 42, 1766430000000, std::nullopt};
    std::string body = EncodeTokenReply(reply);
    auto three = DecodeTokenReply(body);
    EXPECT_EQ(three.fields, 3);
    EXPECT_EQ(three.reply.token, "tok");
    EXPECT_EQ(three.reply.tsMod, 42);
    EXPECT_EQ(three.reply.validUntil, 1766430000000);
    EXPECT_FALSE(three.reply.sTs);
    reply.sTs = 9;
    auto four = DecodeTokenReply("\"" + EncodeTokenReply(reply) + "\"");
    EXPECT_EQ(four.fields, 4);
    EXPECT_EQ(four.reply.sTs, 9);
    EXPECT_EQ(DecodeTokenReply("%%%").fields, 0);
    // The third field is not a number. Reading stops there, and the two fields already read keep
    // their values.
    auto partial = DecodeTokenReply(Base64Encode("tok|-|-|12|-|-|soon"));
    EXPECT_EQ(partial.fields, 2);
    EXPECT_EQ(partial.reply.tsMod, 12);
}

TEST(FileIdTest, ShapeOfMadeAndCheckedIds) {
    EXPECT_EQ(MakeFileId(0.25f, 1766430000), "25_1766430000_2");
    // These values have no ordinary run of decimals to take digits from, yet the id must still
    // come out well formed.
    for (float r : {0.0f, 1.0f, 1e-7f}) {
        std::string id = MakeFileId(r, 5);
        EXPECT_TRUE(IsValidFileId(id)) << id;
    }
    std::mt19937 rng(3);
    EXPECT_TRUE(IsValidFileId(MakeFileId(rng)));
    for (const char* bad : {"", "_1_2", "1__2", "12_34", "1_2_3", "../1_2_2", "1a_2_2", "1_2_2/x"})
        EXPECT_FALSE(IsValidFileId(bad)) << bad;
    // The shape is right here, so only the length can refuse it.
    EXPECT_FALSE(IsValidFileId(std::string(70, '1') + "_1_2"));
}

TEST(UriEscapeTest, DataEscapingAndThemePostfix) {
    EXPECT_EQ(BuildThemePostfix(""), "");
    EXPECT_EQ(BuildThemePostfix("Cats & Dogs"), "/Cats%20%26%20Dogs");
    EXPECT_EQ(EscapePathSegment("a-._~\xc3\xa9"), "a-._~%C3%A9");
    EXPECT_EQ(EscapeQueryComponent("a b"), "a+b");
    EXPECT_EQ(DecodeQueryComponent("Cats%20%26+Dogs"), "Cats & Dogs");
    // A plus sign stands for a space only in a query; in a path it is itself.
    EXPECT_EQ(DecodePathSegment("a+b"), "a+b");
    EXPECT_FALSE(DecodePathSegment("%4"));
    EXPECT_FALSE(DecodePathSegment("%zz"));
}

}  // namespace
}  // namespace protocol
