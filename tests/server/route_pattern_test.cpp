// Route patterns: which raw paths a pattern takes, the names its segments get,
// and the patterns it refuses to build.
#include <gtest/gtest.h>

#include <stdexcept>

#include "server/route_pattern.h"

namespace servertest {
namespace {

// Empty parts are kept: "get/files/0/" gives four parts, the last one "", which is how the
// trailing slash case gets its empty theme. An empty path gives one empty part, not none.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = path.find('/', start);
        // The second argument of substr is a length, so it is at - start, or npos to take the rest
        // after the last slash.
        parts.push_back(path.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

TEST(RoutePatternTest, MatchesLiteralsAndTheAllowedNumberOfNamedSegments) {
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
    };
    // With two literals, {page} and {theme?}, a path of three or four parts fits; two or five do
    // not.
    const Case cases[] = {
        {"token", "token", true},
        {"token", "token/x", false},
        {"get/files/{page}/{theme?}", "get/files/0", true},
        {"get/files/{page}/{theme?}", "get/files/0/spring", true},
        {"get/files/{page}/{theme?}", "get/files/0/", true},  // an empty theme is a theme
        {"get/files/{page}/{theme?}", "get/files", false},
        {"get/files/{page}/{theme?}", "get/files/0/a/b", false},
        {"get/files/{page}/{theme?}", "get/top/0", false},
        {"piece/id/{id?}", "piece/id", true},
        {"upload/sendtodraft/{user}/{id}/{slot}", "upload/sendtodraft/u/p", false},
        {"upload/sendtodraft/{user}/{id}/{slot}", "upload/sendtodraft/u/p/1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(server::RoutePattern(c.pattern).Matches(Split(c.path)), c.matches) << c.pattern << " " << c.path;
}

TEST(RoutePatternTest, NamesSegmentsInOrder) {
    server::RoutePattern pattern("get/topinxdays/{days}/{page}/{theme?}");
    EXPECT_EQ(pattern.Literals(), (std::vector<std::string>{"get", "topinxdays"}));
    EXPECT_EQ(pattern.Names(), (std::vector<std::string>{"days", "page", "theme"}));
    // Only names without '?' count as required: days and page, not theme.
    EXPECT_EQ(pattern.Required(), 2u);

    server::RouteArgs args;
    args.Add("days", "7");
    // Has tells a segment that was given empty from one that was not given; Get returns "" for
    // both.
    args.Add("page", "");
    EXPECT_EQ(args.Get("days"), "7");
    EXPECT_TRUE(args.Has("page"));
    EXPECT_EQ(args.Find("page"), std::optional<std::string>(""));
    EXPECT_FALSE(args.Has("theme"));
    EXPECT_EQ(args.Get("theme"), "");
}

TEST(RoutePatternTest, RefusesPatternsThatCannotMatchAsWritten) {
    // In order: a literal after a named segment, a required name after an optional one, an empty
    // name, a '?' inside a name, and a brace inside a literal.
    for (const char* bad : {"get/{page}/files", "get/{theme?}/{page}", "get/{}", "get/{a?b}", "get/x{y"})
        EXPECT_THROW(server::RoutePattern{bad}, std::invalid_argument) << bad;
}

}  // namespace
}  // namespace servertest
