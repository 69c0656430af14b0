// The two escapings (path segment, query component / form field) against one table, their
// decoders, the form body, and round trips over every byte value.
#include "protocol/uri_escape.h"

#include <gtest/gtest.h>

namespace protocol {
namespace {

TEST(UriEscapeTest, EscapesByContext) {
    struct Case {
        std::string input;
        const char* path;
        const char* query;
    };
    const Case cases[] = {
        {"", "", ""},
        {"abcXYZ019", "abcXYZ019", "abcXYZ019"},
        // The two sets differ only in "~" and "*".
        {"-._~*", "-._~%2A", "-._%7E*"},
        {"a b", "a%20b", "a+b"},
        {"a+b", "a%2Bb", "a%2Bb"},
        {"%", "%25", "%25"},
        // Gen-delims and sub-delims are always escaped, so a value cannot end a segment,
        // start a query or split a parameter.
        {":/?#[]@", "%3A%2F%3F%23%5B%5D%40", "%3A%2F%3F%23%5B%5D%40"},
        {"!$&'()+,;=", "%21%24%26%27%28%29%2B%2C%3B%3D", "%21%24%26%27%28%29%2B%2C%3B%3D"},
        {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"../x", "..%2Fx", "..%2Fx"},
        // UTF-8: one escape per byte, upper-case hex.
        {"caf\xC3\xA9", "caf%C3%A9", "caf%C3%A9"},
        {"\xE2\x82\xAC", "%E2%82%AC", "%E2%82%AC"},
        {"\xF0\x9F\x8E\xA8", "%F0%9F%8E%A8", "%F0%9F%8E%A8"},
        {std::string("\0\t\n\x7F\xFF", 5), "%00%09%0A%7F%FF", "%00%09%0A%7F%FF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapePathSegment(c.input), c.path) << c.input;
        EXPECT_EQ(EscapeQueryComponent(c.input), c.query) << c.input;
        EXPECT_EQ(DecodePathSegment(c.path), c.input) << c.path;
        EXPECT_EQ(DecodeQueryComponent(c.query), c.input) << c.query;
    }
}

TEST(UriEscapeTest, DecodersDifferOnlyInPlus) {
    struct Case {
        const char* input;
        std::optional<std::string> path;
        std::optional<std::string> query;
    };
    const Case cases[] = {
        {"a+b", "a+b", "a b"},
        {"a%2Bb", "a+b", "a+b"},
        {"a%20b", "a b", "a b"},
        {"%c3%a9%C3%A9", "\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"},
        // Characters a sender should have escaped are taken as they stand.
        {"a~b*c/d", "a~b*c/d", "a~b*c/d"},
        {"%2541", "%41", "%41"},
        // A "%" without two hex digits after it makes the whole text unreadable.
        {"%", std::nullopt, std::nullopt},
        {"100%", std::nullopt, std::nullopt},
        {"%4", std::nullopt, std::nullopt},
        {"%zz", std::nullopt, std::nullopt},
        {"%%41", std::nullopt, std::nullopt},
        {"ab%4g", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodePathSegment(c.input), c.path) << c.input;
        EXPECT_EQ(DecodeQueryComponent(c.input), c.query) << c.input;
    }
}

TEST(UriEscapeTest, EveryByteSurvivesBothRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(DecodePathSegment(EscapePathSegment(all)), all);
    EXPECT_EQ(DecodeQueryComponent(EscapeQueryComponent(all)), all);
    // Escaped output never holds a byte that means something in a URL or a form.
    for (const std::string& escaped : {EscapePathSegment(all), EscapeQueryComponent(all)}) {
        EXPECT_EQ(escaped.find_first_of("/?#&=;: "), std::string::npos) << escaped;
        for (char c : escaped) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << escaped;
    }
}

TEST(UriEscapeTest, FormKeepsFieldOrderAndEscapesBothSides) {
    EXPECT_EQ(EncodeForm({{"username", "Ann"}, {"email", "a@b.c"}, {"password", "p w"}}),
              "username=Ann&email=a%40b.c&password=p+w");
    EXPECT_EQ(EncodeForm({{"a&b", "c=d"}, {"e", ""}}), "a%26b=c%3Dd&e=");
    EXPECT_EQ(EncodeForm({}), "");
}

}  // namespace
}  // namespace protocol
