// Image download and decode: the cache-busting URL, the byte cache by URL, the decode
// budget of one start per frame, texture sizes, and bytes that do not decode.
#include "game/net/png_loader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/image/png_codec.h"
#include "engine/render/texture.h"
#include "tests/game/net/net_fixture.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using game::Bytes;
using game::NetTexture;
using game::NetUtility;
using game::PNGLoader;
using nettest::NetTest;
using nettest::Reply;
using nettest::Request;

// Fills four bytes per pixel with a pattern that wraps at 256, so neighbouring channels differ:
// byte 20, the red of pixel 5 in the buffer, is 20 * 7 = 140. The cast comes first so the product
// is computed as size_t, not int.
Bytes MakePng(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7);
    return engine::EncodePng(rgba, width, height).bytes;
}

TEST(GetTextureURL, AddsTicksOnlyWhenBypassingCaches) {
    // With caching allowed the address comes back untouched, which lets it serve as the cache key.
    EXPECT_EQ(NetUtility::GetTextureURL("http://h/a.png", true), "http://h/a.png");
    std::string plain = NetUtility::GetTextureURL("http://h/a.png", false);
    std::string query = NetUtility::GetTextureURL("http://h/a.png?x=1", false);
    ASSERT_EQ(plain.rfind("http://h/a.png?t=", 0), 0u) << plain;
    // An address that already has a query is extended with an ampersand, because a second question
    // mark would become part of the value of x.
    ASSERT_EQ(query.rfind("http://h/a.png?x=1&t=", 0), 0u) << query;
    // Ticks of a date after 2020: 100 ns units since year 1.
    EXPECT_GT(std::stoll(plain.substr(plain.find("t=") + 2)), 637134336000000000LL);
}

class PngLoaderTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The sides differ so that a swap of width and height would show in the size checks.
        png = MakePng(512, 256);
        server.SetRoute([this](const Request& r) {
            // This reply succeeds as a download and only fails when it is decoded, unlike the 404
            // below, which fails as a request. Any other path gets the good image.
            if (r.path == "/images/bad.png") return Reply{200, "not a png"};
            if (r.path == "/images/missing.png") return Reply{404, ""};
            return Reply{200, std::string(png.begin(), png.end())};
        });
    }
    // Starts one fetch without waiting for it. Each call should end either in textures or in
    // errors, so tests wait on those two. The byte comparison means only paths that serve the good
    // image may succeed here.
    void Fetch(const std::string& name, bool useCache) {
        host->StartRoutine(NetUtility::GetTexture(
            server.BaseUrl() + "images/" + name,
            [this](NetTexture texture, const Bytes& bytes) {
                textures.push_back(texture);
                EXPECT_EQ(bytes, png);
            },
            [this] { ++errors; }, useCache));
    }
    int Downloads() const { return static_cast<int>(server.Requests().size()); }
    Bytes png;
    std::vector<NetTexture> textures;
    int errors = 0;
};

TEST_F(PngLoaderTest, CacheServesRepeatsAndDraftsAlwaysDownload) {
    Fetch("a.png", true);
    // The first fetch has to finish before the second starts, otherwise the bytes might not be in
    // the cache yet and the single download below would prove nothing.
    RunUntil([&] { return textures.size() == 1; });
    Fetch("a.png", true);
    RunUntil([&] { return textures.size() == 2; });
    EXPECT_EQ(Downloads(), 1);
    EXPECT_EQ(textures[1]->width(), 512);
    EXPECT_EQ(textures[1]->height(), 256);
    // Compares a decoded pixel too, so the texture made from cached bytes is known to have the
    // same content and not just the same size.
    EXPECT_EQ(textures[0]->GetPixels32()[5].r, textures[1]->GetPixels32()[5].r);

    // A draft is fetched past every cache, and its bytes then serve cached requests.
    Fetch("draft.png", false);
    RunUntil([&] { return textures.size() == 3; });
    Fetch("draft.png", false);
    RunUntil([&] { return textures.size() == 4; });
    // One download for a.png and one for each of the two draft fetches.
    EXPECT_EQ(Downloads(), 3);
    EXPECT_NE(server.Requests()[2].query.find("t="), std::string::npos);
    // The key is the address without the ticks. With them each draft would get a key of its own,
    // and the cached fetch below could not find it.
    EXPECT_EQ(NetUtility::dataCache.count(server.BaseUrl() + "images/draft.png"), 1u);
    Fetch("draft.png", true);
    RunUntil([&] { return textures.size() == 5; });
    EXPECT_EQ(Downloads(), 3);
    // No token and no parameters for images.
    EXPECT_EQ(server.TokenRequests(), 0);
    EXPECT_EQ(server.Requests()[0].query, "");
}

TEST_F(PngLoaderTest, FailedDownloadsCallOnError) {
    Fetch("missing.png", true);
    Fetch("bad.png", true);
    // One failure comes from the status and the other from the decoder, yet both reach the same
    // callback. Neither may leave bytes in the cache, or a later cached fetch would be served the
    // bad reply.
    RunUntil([&] { return errors == 2; });
    EXPECT_TRUE(textures.empty());
    EXPECT_TRUE(NetUtility::dataCache.empty());
}

// Images come from wherever a reply points, so their size is not trusted: anything
// larger than a canvas, or a reply that never ends, is a failed download that is not kept.
TEST_F(PngLoaderTest, ImagesLargerThanACanvasAreFailedDownloads) {
    struct Case {
        std::string name;
        int width, height;  // 0: an endless reply
        bool delivered;
    };
    // The limit applies to each side separately: 513 by 4 is only 2052 pixels, far fewer than the
    // 262144 of the accepted 512 by 512, but is still refused for being one pixel too wide.
    const std::vector<Case> cases{
        {"canvas.png", 512, 512, true},   {"wide.png", 513, 4, false},  {"tall.png", 4, 513, false},
        {"large.png", 1024, 1024, false}, {"endless.png", 0, 0, false},
    };
    std::map<std::string, Bytes> images;
    for (const Case& c : cases)
        if (c.width > 0) images["/images/" + c.name] = MakePng(c.width, c.height);
    // The route reads the map by reference, so the map is filled before the route is set and left
    // alone afterwards.
    server.SetRoute([&images](const Request& r) {
        auto it = images.find(r.path);
        Reply reply(200, it == images.end() ? std::string() : std::string(it->second.begin(), it->second.end()));
        // A path with no image stands for the endless reply: the server offers 512 MiB, far more
        // than the client should ever take.
        if (it == images.end()) reply.streamBytes = 512u * 1024u * 1024u;
        return reply;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<NetTexture> got;
        int failed = 0;
        std::string url = server.BaseUrl() + "images/" + c.name;
        host->StartRoutine(NetUtility::GetTexture(
            url, [&](NetTexture texture, const Bytes&) { got.push_back(texture); }, [&] { ++failed; }, true));
        // Waits for either outcome. The extra frames that follow would reveal a second callback
        // for the same fetch.
        RunUntil([&] { return got.size() + static_cast<size_t>(failed) == 1; });
        Step(1.0 / 60.0, 3);  // nothing more arrives
        ASSERT_EQ(got.size() + static_cast<size_t>(failed), 1u);
        EXPECT_EQ(got.size(), c.delivered ? 1u : 0u);
        EXPECT_EQ(NetUtility::dataCache.count(url), c.delivered ? 1u : 0u);
        if (c.delivered) {
            EXPECT_EQ(got[0]->width(), c.width);
        }
    }
    // This covers all five cases together. Staying under 48 MiB of the 512 on offer shows that the
    // transfer was broken off, not read to its end and then rejected.
    EXPECT_LT(server.BytesStreamed(), 48u * 1024u * 1024u);
}

TEST_F(PngLoaderTest, CachedDecodesStartOnePerFrame) {
    std::vector<int> deliveredAt;
    // The counter is static and keeps counting across tests, so only the difference from here is
    // checked.
    auto startedBefore = PNGLoader::decodesStarted;
    for (int i = 0; i < 5; ++i) {
        PNGLoader::GetTextureFromBytes(png, [&](NetTexture texture, const Bytes&) {
            EXPECT_EQ(texture->width(), 512);
            deliveredAt.push_back(engine::Time::frameCount());
        });
    }
    // The run's first decode does not record its frame, so the second starts with it.
    EXPECT_EQ(PNGLoader::decodesStarted - startedBefore, 2);
    // Two of the five have started already, so three frames start the remaining ones: 3, 4 and
    // then 5 in total.
    for (int frame = 1; frame <= 3; ++frame) {
        Step();
        EXPECT_EQ(PNGLoader::decodesStarted - startedBefore, 2 + frame) << "frame " << frame;
    }
    RunUntil([&] { return deliveredAt.size() == 5; });
    EXPECT_TRUE(std::is_sorted(deliveredAt.begin(), deliveredAt.end()));
}

TEST_F(PngLoaderTest, BytesThatDoNotDecodeAreLoggedWithoutCallback) {
    LogCapture log;
    bool called = false;
    // Four bytes are shorter than the eight-byte PNG signature, so decoding cannot succeed. This
    // call takes only a success callback, which leaves the log as the place where the failure
    // shows.
    PNGLoader::GetTextureFromBytes(Bytes{1, 2, 3, 4}, [&](NetTexture, const Bytes&) { called = true; });
    Step(1.0 / 60.0, 5);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PNGLoader"));
}

TEST_F(PngLoaderTest, DestroyedLoaderStopsWithoutCallback) {
    bool called = false;
    PNGLoader::GetTextureFromBytes(png, [&](NetTexture, const Bytes&) { called = true; });
    // No frame has been stepped since the request, so the delivery is still outstanding when its
    // loader goes away. The frames after this would give a late callback its chance.
    engine::Object::Destroy(PNGLoader::Instance()->gameObject());
    Step(1.0 / 60.0, 5);
    EXPECT_FALSE(called);
}

}  // namespace
