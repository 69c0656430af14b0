// The stroke-log paths against a real server on loopback, for both storage engines: the
// painter of a step adds its log after the upload, anyone fetches it, and what must not be
// stored (another player's claim, a log that does not parse or does not end in the
// painting's picture) is refused with nothing kept.
#include <gtest/gtest.h>

#include "engine/image/png_codec.h"
#include "protocol/file_id.h"
#include "protocol/fixed_paintings.h"
#include "protocol/stroke_log.h"
#include "server/sample_paintings.h"
#include "server_test_support.h"

namespace servertest {
namespace {

class StrokeLogApiTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        store = MakeStorage(GetParam(), dir.Path());
        if (!store) GTEST_SKIP() << "PostgreSQL tests skipped: " << TestPostgres::Reason();
        srv = std::make_unique<LoopbackServer>(*store, dir.Path());
    }

    GameClient Player(const std::string& name) {
        GameClient c(srv->Port());
        HttpReply r = c.SignUp(name, name + "@example.org", "password-" + name);
        EXPECT_EQ(r.status, 200) << r.body;
        return c;
    }

    // A log of one stroke that says it ends in the picture of CanvasPng(seed).
    static std::string LogEndingIn(uint32_t seed, uint16_t x = 100) {
        protocol::StrokeLog log;
        protocol::StrokeOp stroke;
        stroke.kind = protocol::StrokeOpKind::Stroke;
        stroke.dabs = {{0, {x, 200}, 255}};
        log.ops.push_back(stroke);
        const std::vector<uint8_t> png = CanvasPng(seed);
        auto decoded = engine::DecodePng(png);
        log.imageSha256 = protocol::Sha256(
            std::string_view(reinterpret_cast<const char*>(decoded.image.rgba.data()), decoded.image.rgba.size()));
        return protocol::EncodeStrokeLog(log);
    }

    TempDir dir;
    std::unique_ptr<server::Storage> store;
    std::unique_ptr<LoopbackServer> srv;
};

TEST_P(StrokeLogApiTest, ThePainterAddsTheLogOfTheirStepAndAnyoneWatchesIt) {
    GameClient ann = Player("ann");
    GameClient bob = Player("bob");
    GameClient visitor(srv->Port());
    std::mt19937 rng(1);
    const std::string first = protocol::MakeFileId(rng);
    ASSERT_EQ(ann.PostPng("upload/1/" + first, AsString(CanvasPng(1))).status, 200);
    EXPECT_EQ(visitor.Get("strokelog/" + first).status, 404);  // no log yet: no replay

    const std::string log = LogEndingIn(1);
    EXPECT_EQ(bob.PostPng("upload/log/" + first, log).status, 403);
    EXPECT_EQ(visitor.PostPng("upload/log/" + first, log).status, 403);
    HttpReply added = ann.PostPng("upload/log/" + first, log);
    ASSERT_EQ(added.status, 200) << added.body;
    EXPECT_EQ(ann.PostPng("upload/log/" + first, log).status, 200);               // the same again: harmless
    EXPECT_EQ(ann.PostPng("upload/log/" + first, LogEndingIn(1, 7)).status, 409);  // never replaced

    HttpReply fetched = visitor.Get("strokelog/" + first);
    ASSERT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.body, log);
    EXPECT_NE(fetched.headers["cache-control"].find("immutable"), std::string::npos);

    // The second step's log is its painter's to add.
    HttpReply completed = bob.PostPng("upload/2/" + first, AsString(CanvasPng(2)));
    ASSERT_EQ(completed.status, 200) << completed.body;
    const std::string done = completed.body;
    EXPECT_EQ(ann.PostPng("upload/log/" + done, LogEndingIn(2)).status, 403);
    EXPECT_EQ(bob.PostPng("upload/log/" + done, LogEndingIn(2)).status, 200);
    EXPECT_EQ(visitor.Get("strokelog/" + done).body, LogEndingIn(2));
    // A replay of the completed painting starts with its first step's log.
    EXPECT_EQ(visitor.Get("strokelog/" + done + "/1").body, log);
    EXPECT_EQ(visitor.Get("strokelog/" + first + "/1").body, log);
    EXPECT_EQ(visitor.Get("strokelog/" + done + "/2").status, 400);

    // The painting's web page plays it too, reading the logs without a token.
    HttpReply page = HttpRequest(srv->Port(), "GET", "/view/" + done);
    EXPECT_NE(page.body.find("<script src=\"/timelapse.js\"></script>"), std::string::npos);
    EXPECT_NE(page.headers["content-security-policy"].find("script-src 'self'"), std::string::npos);
    EXPECT_EQ(HttpRequest(srv->Port(), "GET", "/view/" + done + "/strokelog/1").body, log);
    EXPECT_EQ(HttpRequest(srv->Port(), "GET", "/view/" + done + "/strokelog").body, LogEndingIn(2));
    HttpReply script = HttpRequest(srv->Port(), "GET", "/timelapse.js");
    EXPECT_EQ(script.status, 200);
    EXPECT_NE(script.headers["content-type"].find("javascript"), std::string::npos);

    // A kept log's blob is named by a row, so no sweep of unreferenced images takes it.
    const auto referenced = store->ReferencedImages();
    ASSERT_TRUE(store->StrokeLogOf(first));
    EXPECT_NE(std::find(referenced.begin(), referenced.end(), *store->StrokeLogOf(first)), referenced.end());
}

TEST_P(StrokeLogApiTest, LogsThatMustNotBeStoredAreRefusedAndThePaintingStands) {
    GameClient ann = Player("ann");
    std::mt19937 rng(3);
    const std::string id = protocol::MakeFileId(rng);
    ASSERT_EQ(ann.PostPng("upload/1/" + id, AsString(CanvasPng(3))).status, 200);

    std::string cut = LogEndingIn(3);
    cut.pop_back();
    struct Case {
        const char* name;
        std::string path, body;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"not a log", "upload/log/" + id, "hello", 400, "not a stroke log"},
        {"cut short", "upload/log/" + id, cut, 400, "ends in the middle"},
        {"another picture", "upload/log/" + id, LogEndingIn(4), 400, "does not end in this painting's picture"},
        {"unknown painting", "upload/log/9_9_2", LogEndingIn(3), 404, "no such painting"},
        {"bad id", "upload/log/..%2Fx", LogEndingIn(3), 400, "bad painting id"},
        {"too large", "upload/log/" + id, std::string(protocol::MAX_STROKE_LOG_BYTES + 1, 'x'), 413, ""},
    };
    for (const Case& c : cases) {
        HttpReply r = ann.PostPng(c.path, c.body);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
        EXPECT_NE(r.body.find(c.message), std::string::npos) << c.name << ": " << r.body;
    }
    EXPECT_FALSE(store->StrokeLogOf(id));
    EXPECT_EQ(ann.Get("piece/id/" + id).status, 200);
    // Without a log the page has no player and runs no script.
    HttpReply page = HttpRequest(srv->Port(), "GET", "/view/" + id);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body.find("<script"), std::string::npos);
    EXPECT_EQ(page.headers["content-security-policy"].find("script-src"), std::string::npos);
    EXPECT_EQ(HttpRequest(srv->Port(), "GET", "/view/" + id + "/strokelog").status, 404);
    EXPECT_EQ(ann.PostPng("upload/log/" + id, LogEndingIn(3)).status, 200);  // a good one still goes in
}

TEST_P(StrokeLogApiTest, AnEaselDraftKeepsItsLogUntilTheSlotChanges) {
    GameClient ann = Player("ann");
    GameClient bob = Player("bob");
    const std::string slot = ann.userId + "/2";
    EXPECT_EQ(ann.PostPng("upload/draftlog/" + slot, LogEndingIn(11)).status, 404);  // no draft yet
    ASSERT_EQ(ann.PostPng("upload/draft/" + slot, AsString(CanvasPng(11))).status, 200);
    EXPECT_EQ(ann.Get("draftlog/" + slot).status, 404);
    EXPECT_EQ(ann.PostPng("upload/draftlog/" + slot, LogEndingIn(12)).status, 400);  // another picture
    EXPECT_EQ(bob.PostPng("upload/draftlog/" + slot, LogEndingIn(11)).status, 403);  // not his slot
    ASSERT_EQ(ann.PostPng("upload/draftlog/" + slot, LogEndingIn(11)).status, 200);
    HttpReply kept = ann.Get("draftlog/" + slot);
    ASSERT_EQ(kept.status, 200);
    EXPECT_EQ(kept.body, LogEndingIn(11));
    EXPECT_EQ(bob.Get("draftlog/" + slot).status, 403);
    // Saving the slot again starts it over: the old log no longer belongs to it.
    ASSERT_EQ(ann.PostPng("upload/draft/" + slot, AsString(CanvasPng(12))).status, 200);
    EXPECT_EQ(ann.Get("draftlog/" + slot).status, 404);
    EXPECT_EQ(ann.PostPng("upload/draftlog/" + ann.userId + "/4", LogEndingIn(12)).status, 404);
}

TEST_P(StrokeLogApiTest, SamplePaintingsComeWithLogsThatEndInTheirPictures) {
    server::ImageStore images(dir.Path() + "/samples");
    ASSERT_GT(server::SeedSamplePaintings(*store, images, 6, 1766430000000, 11), 0);
    ASSERT_EQ(server::SeedFixedPaintings(*store, images), static_cast<int>(protocol::FIXED_PAINTING_IDS.size()) + 1);
    server::PaintingQuery everything;
    everything.limit = 100;
    int checked = 0;
    for (int step : {1, 2}) {
        everything.step = step;
        for (const server::PaintingRow& row : store->ListPaintings(everything)) {
            SCOPED_TRACE(row.id);
            auto logHash = store->StrokeLogOf(row.id);
            ASSERT_TRUE(logHash);
            auto bytes = images.Get(*logHash);
            ASSERT_TRUE(bytes);
            auto log = protocol::DecodeStrokeLog(std::string(bytes->begin(), bytes->end()));
            ASSERT_TRUE(log);
            EXPECT_GT(log->ops.size(), 5u);
            auto png = images.Get(row.imageHash);
            ASSERT_TRUE(png);
            auto decoded = engine::DecodePng(*png);
            EXPECT_TRUE(protocol::StrokeLogMatchesImage(
                *log, std::string_view(reinterpret_cast<const char*>(decoded.image.rgba.data()), decoded.image.rgba.size())));
            ++checked;
        }
    }
    EXPECT_GE(checked, 6);
    // A completion's log holds its own part only: it is shorter than painting it all.
    const server::SamplePainting sample = server::PaintSample(5);
    EXPECT_FALSE(sample.completedLog.ops.empty());
    EXPECT_NE(sample.completedLog.ops.front(), sample.stepOneLog.ops.front());
}

INSTANTIATE_TEST_SUITE_P(Engines, StrokeLogApiTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return EngineName(info.param); });

}  // namespace
}  // namespace servertest
