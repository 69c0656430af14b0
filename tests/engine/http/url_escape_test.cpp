// The two URL escapings and their inverse, by table.
#include "engine/http/url_escape.h"

#include <gtest/gtest.h>

namespace {

using engine::UrlEscape;

TEST(UrlEscape, QueryValueAndDataEscaping) {
    struct Case {
        const char* input;
        const char* query;
        const char* data;
    };
    const Case cases[] = {
        {"", "", ""},
        {"abcXYZ019", "abcXYZ019", "abcXYZ019"},
        {"-._~*", "-._%7E*", "-._~%2A"},
        {"a b&c=d", "a+b%26c%3Dd", "a%20b%26c%3Dd"},
        {"x+y/z?", "x%2By%2Fz%3F", "x%2By%2Fz%3F"},
        {"caf\xC3\xA9", "caf%C3%A9", "caf%C3%A9"},
        {"%", "%25", "%25"},
    };
    // Each row is checked both ways, and one Unescape has to undo both forms, so it must read "+"
    // as well as "%20" as a space. The forms also differ on "~" and "*": the query form escapes
    // only the first, the data form only the second.
    for (const Case& c : cases) {
        EXPECT_EQ(UrlEscape::EscapeQueryValue(c.input), c.query) << c.input;
        EXPECT_EQ(UrlEscape::EscapeDataString(c.input), c.data) << c.input;
        EXPECT_EQ(UrlEscape::Unescape(c.query), c.input) << c.input;
        EXPECT_EQ(UrlEscape::Unescape(c.data), c.input) << c.input;
    }
    // A "%" without two hex digits after it stays as it is instead of failing.
    EXPECT_EQ(UrlEscape::Unescape("100%"), "100%");
    EXPECT_EQ(UrlEscape::Unescape("%4"), "%4");
    EXPECT_EQ(UrlEscape::Unescape("%zz"), "%zz");
}

TEST(UrlEscape, FormKeepsFieldOrder) {
    EXPECT_EQ(UrlEscape::FormEncode({{"username", "Ann"}, {"email", "a@b.c"}, {"password", "p w"}}),
              "username=Ann&email=a%40b.c&password=p+w");
    EXPECT_EQ(UrlEscape::FormEncode({}), "");
}

}  // namespace
