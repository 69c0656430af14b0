// One server root becomes the API, image and web URLs; bad roots change nothing.
#include "game/net/net_settings.h"

#include <gtest/gtest.h>

namespace {

using game::NetSettings;

TEST(NetSettings, ServerRootMapsOntoEveryUrl) {
    struct Case {
        const char* root;
        const char* api;
        const char* web;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/api/", "http://127.0.0.1:8080/"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/api/", "http://127.0.0.1:8080/"},
        {"https://museum.example/api/", "https://museum.example/api/", "https://museum.example/"},
        {"https://museum.example/api", "https://museum.example/api/", "https://museum.example/"},
        {"http://api/", "http://api/api/", "http://api/"},
        {"https://host/game/", "https://host/game/api/", "https://host/game/"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(NetSettings::UseServer(c.root)) << c.root;
        EXPECT_EQ(NetSettings::apiBaseUrl, c.api) << c.root;
        EXPECT_EQ(NetSettings::webBaseUrl, c.web) << c.root;
        EXPECT_EQ(NetSettings::imageHost, std::string(c.web) + "images/") << c.root;
    }
    EXPECT_EQ(NetSettings::ViewUrl("12_3_2"), "https://host/game/view/12_3_2");
    EXPECT_EQ(NetSettings::UserPageUrl("Ann Lee"), "https://host/game/user/Ann%20Lee");

    // In order: empty, no scheme, a scheme that is not HTTP, no host (twice), and a root with a
    // query. Each must return false and leave the previous URLs as they were.
    for (const char* bad : {"", "127.0.0.1:8080", "ftp://host/", "http://", "http:///x", "http://h/?q=1"}) {
        EXPECT_FALSE(NetSettings::UseServer(bad)) << bad;
        EXPECT_EQ(NetSettings::apiBaseUrl, "https://host/game/api/") << bad;
    }
    NetSettings::Reset();
    EXPECT_EQ(NetSettings::apiBaseUrl, NetSettings::DEFAULT_API_BASE_URL);
}

}  // namespace
