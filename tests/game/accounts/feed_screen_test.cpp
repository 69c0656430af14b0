// The activity feed page: line order, the divider between new and old entries and where it
// sits, the dimming of old lines, the badge count, the like texts, the likes total, and
// the run's thumbnail cache.
#include "game/accounts/feed_screen.h"

#include <gtest/gtest.h>

#include "engine/image/png_codec.h"
#include "engine/render/texture.h"
#include "game/net/png_loader.h"
#include "tests/game/accounts/kiosk_fixture.h"

namespace {

using game::FeedEntryUI;
using game::FeedScreen;
using kiosktest::KioskTest;

// The date is written into the piece id as well, as in "4242_30_2" for date 30, so a test can tell
// from an opened page which entry a line was built from. LineDate depends on this layout.
protocol::FeedEntry Entry(int64_t date, int32_t count = 2, std::string path = "") {
    protocol::FeedEntry e;
    e.date = date;
    e.type = "like";
    e.pieceId = "4242_" + std::to_string(date) + "_2";
    e.path = path;
    e.count = count;
    return e;
}

// Each test gets its own canvas and feed page. The helpers read the page through its lines and,
// for dates, through the URLs that the fixture collects in opened when a button is pressed.
class FeedScreenTest : public KioskTest {
protected:
    void SetUp() override {
        KioskTest::SetUp();
        canvas = engine::UIFactory::CreateScreenCanvas("Feed");
        feed = FeedScreen::Build(canvas->transform(), {1760, 920});
    }
    // The dates of the lines top to bottom, and whether each is dimmed.
    std::vector<std::pair<int64_t, bool>> Shown() {
        // Reading the dates presses every line's button, so opened is overwritten by this call and
        // holds only the last line's URL afterwards. A line without a button is reported as date
        // 0.
        std::vector<std::pair<int64_t, bool>> out;
        for (FeedEntryUI* line : feed->Lines()) {
            const bool dimmed = line->mainBackground->color.a < 1.0f;
            // Text and background have to fade together; dimmed is taken from the background
            // alone.
            EXPECT_EQ(line->feedEntryText->color.a, line->mainBackground->color.a);
            out.emplace_back(std::stoll(line->mainButton ? LineDate(*line) : "0"), dimmed);
        }
        return out;
    }
    std::string LineDate(FeedEntryUI& line) {
        // The line's button opens its painting's page; the id carries the date in the test.
        opened.clear();
        line.mainButton->Press();
        EXPECT_EQ(opened.size(), 1u);
        // The size check above doesn't stop the function, and back() on an empty vector is
        // undefined, so a press that opened nothing yields date 0.
        if (opened.empty()) return "0";
        const std::string& url = opened.back();
        // Skips the five characters of "4242_" and reads up to the next underscore: "4242_30_2"
        // gives "30".
        const size_t start = url.find("4242_") + 5;
        return url.substr(start, url.find('_', start) - start);
    }
    bool DividerShown() const { return feed->newOldDivider->gameObject()->activeSelf(); }
    float Y(size_t line) const { return feed->Lines().at(line)->rectT->anchoredPosition.y; }

    engine::Canvas* canvas = nullptr;
    FeedScreen* feed = nullptr;
};

TEST_F(FeedScreenTest, NewEntriesComeFirstAboveTheDividerAndOldOnesAreDimmed) {
    const float U = FeedScreen::FEED_UNIT;
    const struct {
        const char* name;
        std::vector<int64_t> dates;
        int64_t lastChecked;
        std::vector<std::pair<int64_t, bool>> lines;  // date, dimmed
        int32_t totalNew;
        // Index of the last new line, counted from the top. The divider needs a new line above it
        // and an old one below, so a list of one kind has none.
        int dividerAfter;  // -1: no divider
    } cases[] = {
        {"mixed", {10, 30, 20}, 15, {{30, false}, {20, false}, {10, true}}, 2, 1},
        {"exactly at the check is neither new nor old", {15, 30}, 15, {{30, false}, {15, false}}, 1, -1},
        {"all old", {5, 1, 3}, 15, {{5, true}, {3, true}, {1, true}}, 0, -1},
        {"all new", {20, 40}, 15, {{40, false}, {20, false}}, 2, -1},
        {"first old right after one new", {20, 5, 1}, 15, {{20, false}, {5, true}, {1, true}}, 1, 0},
        {"empty", {}, 15, {}, 0, -1},
    };
    // All cases share one page, so each also checks that lines and divider left by the case before
    // it are gone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        protocol::UserRecord record = kiosktest::User("ann");
        for (int64_t d : c.dates) record.feed.push_back(Entry(d));
        feed->GenerateFeed(&record, c.lastChecked);
        EXPECT_EQ(Shown(), c.lines);
        EXPECT_EQ(FeedScreen::GetTotalNew(record.feed, c.lastChecked), c.totalNew);
        ASSERT_EQ(DividerShown(), c.dividerAfter >= 0);
        const size_t n = c.dates.size();
        // In feed units, scaled by U when compared. An empty feed still keeps the fixed 22.
        const float height = n * FeedScreen::DIST_BETWEEN_ENTRIES + 22;
        EXPECT_FLOAT_EQ(feed->feedEntryUIParent->sizeDelta.y, height * U);
        if (n == 0) continue;
        // The first line's centre, then one step per line, and the divider's extra room.
        float y = height * 0.5f - 18;
        for (size_t i = 0; i < n; ++i) {
            if (static_cast<int>(i) == c.dividerAfter + 1 && c.dividerAfter >= 0) {
                // The divider sits DIVIDER_ADJUST above the slot the first old line would have
                // had, and that line and all below it move down by the same amount. In "mixed" the
                // slot is -0.5D - 7, between dates 20 and 10.
                EXPECT_FLOAT_EQ(feed->newOldDivider->anchoredPosition.y, (y + FeedScreen::DIVIDER_ADJUST) * U);
                y -= FeedScreen::DIVIDER_ADJUST;
            }
            EXPECT_FLOAT_EQ(Y(i), y * U) << "line " << i;
            y -= FeedScreen::DIST_BETWEEN_ENTRIES;
        }
    }
}

TEST_F(FeedScreenTest, RebuildingReplacesTheLinesAndShowsTheLikesTotal) {
    protocol::UserRecord record = kiosktest::User("ann");
    record.feed = {Entry(10), Entry(20)};
    protocol::FileData a, b;
    a.likes = 3;
    b.likes = 4;
    // The total comes from the user's pieces, 3 + 4 = 7, not from the feed entries, whose counts
    // of 2 each would give 4.
    record.myPieces = {a, b};
    feed->GenerateFeed(&record, 15);
    // The same record twice must still give two lines, not four.
    feed->GenerateFeed(&record, 15);
    EXPECT_EQ(feed->Lines().size(), 2u);
    EXPECT_EQ(feed->totalLikesText->text(), "Total likes: 7");
    // Without a record: an empty list and a total of nothing.
    feed->GenerateFeed(nullptr, 0);
    EXPECT_TRUE(feed->Lines().empty());
    EXPECT_FALSE(DividerShown());
    EXPECT_EQ(feed->totalLikesText->text(), "Total likes: 0");
}

TEST_F(FeedScreenTest, ALineOpensItsPaintingsPageOnlyForAPaintingId) {
    protocol::UserRecord record = kiosktest::User("ann");
    protocol::FeedEntry good = Entry(20), odd = Entry(10);
    // An id that isn't a painting's could lead the URL to another page, so pressing this line must
    // open nothing. Its earlier date puts it second.
    odd.pieceId = "../user/bob";
    record.feed = {good, odd};
    feed->GenerateFeed(&record, 0);
    std::vector<FeedEntryUI*> lines = feed->Lines();
    ASSERT_EQ(lines.size(), 2u);
    lines[0]->mainButton->Press();
    lines[1]->mainButton->Press();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("view/" + good.pieceId), std::string::npos) << opened[0];
}

TEST_F(FeedScreenTest, LikeTextsAndTheTimeLine) {
    const struct {
        int32_t count;
        const char* text;
    } cases[] = {{0, "0 people liked your painting"}, {1, "1 person liked your painting"}, {2, "2 people liked your painting"}};
    for (const auto& c : cases) EXPECT_EQ(FeedEntryUI::GetLikeCountText(Entry(0, c.count)), c.text);
    // Dates are in milliseconds: 3 * 60 * 1000 is three minutes before the fixture's NOW.
    EXPECT_EQ(FeedEntryUI::GetUpdatedTimeText(Entry(kiosktest::NOW - 3 * 60 * 1000)),
              "<color=#666666><size=50%>   Updated 3 minutes ago</size></color>");
    protocol::UserRecord record = kiosktest::User("ann");
    record.feed = {Entry(kiosktest::NOW - 2 * 60 * 60 * 1000, 1)};
    feed->GenerateFeed(&record, 0);
    ASSERT_EQ(feed->Lines().size(), 1u);
    EXPECT_EQ(feed->Lines()[0]->feedEntryText->text(),
              "1 person liked your painting\n<color=#666666><size=50%>   Updated 2 hours ago</size></color>");
}

TEST_F(FeedScreenTest, ThumbnailsAreDownloadedOnceForTheRunAndFailuresAreNotKept) {
    // The cache outlives a page, so entries left by an earlier test could hide a missing download.
    FeedEntryUI::SpriteCache().clear();
    auto tex = std::make_shared<engine::Texture2D>(4, 4);
    tex->Fill(engine::Color32{200, 30, 30, 255});
    tex->Apply();
    nettest::Reply png{200, std::string()};
    {
        std::vector<uint8_t> bytes = tex->EncodeToPNG();
        png.body.assign(bytes.begin(), bytes.end());
    }
    png.contentType = "image/png";
    Route("images/good", png);
    Route("images/bad", nettest::Reply{500, "down"});
    const std::string good = server.BaseUrl() + "api/images/good.png";
    const std::string bad = server.BaseUrl() + "api/images/bad.png";

    protocol::UserRecord record = kiosktest::User("ann");
    record.feed = {Entry(10, 2, good), Entry(20, 2, bad)};
    feed->GenerateFeed(&record, 0);
    RunUntil([&] { return FeedEntryUI::SpriteCache().count(good) == 1; });
    // The wait above ends with the good picture; the failing request may still be under way and
    // has to finish before its absence from the cache means anything.
    Settle();
    EXPECT_EQ(FeedEntryUI::SpriteCache().count(bad), 0u) << "a failed download is tried again next time";
    // Kept as a baseline, since what counts is that the number doesn't grow after the second
    // build.
    const size_t asked = CountAsked("images/good");
    EXPECT_GE(asked, 1u);

    // The next feed shows the cached thumbnail at once, without asking again.
    feed->GenerateFeed(&record, 0);
    std::vector<FeedEntryUI*> lines = feed->Lines();
    ASSERT_EQ(lines.size(), 2u);
    // Checked before anything more is run, so the sprite can only have been set during
    // GenerateFeed itself.
    EXPECT_NE(lines[1]->feedEntryPaintingImage->sprite, nullptr) << "the older line shows the good picture";
    EXPECT_EQ(lines[0]->feedEntryPaintingImage->sprite, nullptr);
    Settle();
    EXPECT_EQ(CountAsked("images/good"), asked);
    EXPECT_GT(CountAsked("images/bad"), 0u);
}

}  // namespace
