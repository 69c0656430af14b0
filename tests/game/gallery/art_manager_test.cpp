// The art feed against a fake server: how a page fills the queues (duplicates, the
// logged-out filter and its held-back authors), how rooms are shared out between blank
// canvases, paintings to fix and finished ones, the top-rated and hall-of-fame rooms, the
// canvas it hangs, and how it copes with a server that fails, answers late or is down.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/gallery/art_manager.h"
#include "game/gallery/weekly_theme_manager.h"
#include "game/net/login_manager.h"
#include "protocol/json_mapping.h"
#include "tests/game/gallery/canvas_fixture.h"

namespace {

using game::ArtManager;
using game::GalleryPaintingCanvas;
using game::PaintingStatus;
using protocol::FileData;
using protocol::FileListResponse;

// Runs ArtManager against a fake server whose answers the tests queue up beforehand. Pages travel
// from AddPage() through the route into the manager's step-one and step-two queues, and from there
// onto the mounts built by Room(); Stock() skips the network and fills the queues directly.
// Canvases are hung over several frames, so a test waits with WaitForRoom() before counting them.
// The route and the helpers share the page queue, request log and `down` flag under `mutex`;
// topPages and hot are filled before the requests that read them.
class ArtManagerTest : public gallerytest::CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        game::WeeklyThemeManager::ClearTheme();
        // The records made by File() share this one image, so a canvas can finish loading
        // whichever record it shows.
        Serve("p.png", gallerytest::SolidPng({200, 40, 40, 255}));
        server.SetRoute([this](const nettest::Request& r) {
            std::lock_guard lock(mutex);
            if (r.path.rfind("/images/", 0) == 0) {
                // Images are looked up before the `down` check, so an outage stops the API but not
                // pictures already known. Dropping the 8 characters of "/images/" leaves the key,
                // such as "p.png".
                auto it = images.find(r.path.substr(8));
                if (it == images.end()) return nettest::Reply{404, "no such image"};
                nettest::Reply reply{200, it->second};
                reply.contentType = "image/png";
                return reply;
            }
            // Refused requests return before the path is logged, so feedPaths holds answered pages
            // alone.
            if (down) return nettest::Reply{503, "down"};
            if (r.path.rfind("/api/get/files/", 0) == 0) {
                feedPaths.push_back(r.path);
                // With no page queued the reply is a valid empty page: to the manager that is the
                // end of the feed, not a failure.
                FileListResponse page;
                if (!pages.empty()) {
                    page = pages.front();
                    pages.pop_front();
                }
                return Json(protocol::ToJsonText(page));
            }
            if (r.path.rfind("/api/get/top", 0) == 0) {
                // An exhausted queue gives an empty list here too, which is how the top-rated list
                // ends.
                std::vector<FileData> list;
                if (!topPages.empty()) {
                    list = topPages.front();
                    topPages.pop_front();
                }
                return Json(protocol::ToJsonText(list));
            }
            if (r.path.rfind("/api/get/hot", 0) == 0) {
                hotPaths.push_back(r.path);
                return Json(protocol::ToJsonText(hot));
            }
            return nettest::Reply{404, "no route"};
        });
    }
    void TearDown() override {
        // The theme is static, and this also runs after a failed ASSERT, so a theme set in the
        // middle of a test does not leak into the next.
        game::WeeklyThemeManager::ClearTheme();
        CanvasTest::TearDown();
    }

    static nettest::Reply Json(std::string body) {
        nettest::Reply reply{200, std::move(body)};
        reply.contentType = "application/json";
        return reply;
    }

    FileData File(const std::string& id, const std::string& creator = "", int authorMaxLikes = 0) {
        FileData f;
        f.id = id;
        // Both paths point at the same picture, so a canvas finds an image whichever of the two it
        // loads.
        f.path = f.originalPath = ImageUrl("p.png");
        f.creator1Username = creator;
        f.authorMaxLikes = authorMaxLikes;
        return f;
    }
    std::vector<FileData> Files(const std::string& prefix, int n) {
        std::vector<FileData> out;
        for (int i = 0; i < n; ++i) out.push_back(File(prefix + std::to_string(i)));
        return out;
    }
    void AddPage(std::vector<FileData> step1, std::vector<FileData> step2) {
        std::lock_guard lock(mutex);
        pages.push_back(FileListResponse{std::move(step1), std::move(step2)});
    }
    void SetDown(bool value) {
        std::lock_guard lock(mutex);
        down = value;
    }
    int FeedRequests() {
        std::lock_guard lock(mutex);
        return static_cast<int>(feedPaths.size());
    }

    ArtManager& Feed() { return *ArtManager::Instance(); }
    // Queues records directly and closes paging, so a room sees exactly these.
    void Stock(int step1, int step2) {
        ArtManager& m = Feed();
        // The queue and its set of seen ids are filled together. The ids are the same on each call
        // ("s1_0", "s1_1" and so on), so a second Stock() adds nothing new unless a Reset() came
        // between.
        ArtManager::AddUniqueFiles(Files("s1_", step1), m.step1FileData, m.step1HashSet);
        ArtManager::AddUniqueFiles(Files("s2_", step2), m.step2FileData, m.step2HashSet);
        m.gotToEndStep1Images = m.gotToEndStep2Images = true;
    }
    static std::vector<std::string> Ids(const std::vector<ArtManager::Record>& list) {
        std::vector<std::string> ids;
        for (const auto& r : list) ids.push_back(r->id);
        return ids;
    }

    // A room of `n` mounts in a row.
    ArtManager::Mounts Room(int n) {
        engine::GameObject* room = engine::GameObject::Create("Room");
        ArtManager::Mounts mounts;
        for (int i = 0; i < n; ++i) {
            engine::GameObject* mount = engine::GameObject::Create("Mount" + std::to_string(i));
            // Passing false keeps the mount's local values, and the position set next is relative
            // to the room.
            mount->transform()->SetParent(room->transform(), false);
            mount->transform()->SetLocalPosition({2.0f * static_cast<float>(i), 0, 0});
            mounts.emplace_back(*mount->transform());
        }
        return mounts;
    }
    static std::vector<GalleryPaintingCanvas*> Canvases(const ArtManager::Mounts& mounts) {
        // The result follows the order of the mounts, not the order of hanging. Children without
        // the component are skipped, and two canvases on one mount would both be listed.
        std::vector<GalleryPaintingCanvas*> out;
        for (const auto& mount : mounts)
            for (int i = 0; i < mount->childCount(); ++i)
                if (auto* c = mount->GetChild(i)->gameObject()->GetComponent<GalleryPaintingCanvas>()) out.push_back(c);
        return out;
    }
    static int CountStatus(const std::vector<GalleryPaintingCanvas*>& canvases, PaintingStatus status) {
        return static_cast<int>(std::count_if(canvases.begin(), canvases.end(),
                                              [status](auto* c) { return c->GetPaintingStatus() == status; }));
    }
    // Runs until every canvas of the room has its image and stands in place.
    void WaitForRoom(const ArtManager::Mounts& mounts, size_t expected) {
        // The size is compared first because all_of is true for an empty list, so a room with
        // nothing hung yet would otherwise count as ready. It must match exactly: with one canvas
        // too many the wait never succeeds.
        RunUntil([&] {
            auto canvases = Canvases(mounts);
            return canvases.size() == expected &&
                   std::all_of(canvases.begin(), canvases.end(), [](auto* c) { return c->Interactable(); });
        });
    }

    bool down = false;
    std::deque<FileListResponse> pages;
    std::deque<std::vector<FileData>> topPages;
    std::vector<FileData> hot;
    std::vector<std::string> feedPaths, hotPaths;
};

TEST(ArtManagerPlan, RoomsAreSharedOutWithinTheirMounts) {
    struct Case {
        int mounts, roomsBefore;
        bool previousTheme;
        int blanks, step1, step2;
    } cases[] = {
        {12, 2, false, 1, 6, 5},   // every third room starts with a blank canvas
        {12, 0, false, 0, 6, 6},
        {12, 5, false, 1, 6, 5},
        {12, 2, true, 0, 0, 12},   // a past theme shows only finished paintings
        {0, 2, false, 0, 0, 0},
        // Rooms smaller than the plan: never more slots than mounts.
        {1, 2, false, 1, 0, 0},
        {2, 0, false, 0, 2, 0},
        {3, 2, false, 1, 2, 0},
        {4, 2, false, 1, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mounts << " mounts, " << c.roomsBefore << " rooms before");
        // With 12 mounts and 2 rooms before, the blank takes one slot, step one its 6 and step two
        // the 5 left over. With 3 mounts the blank still comes first and step one takes the other
        // 2, leaving none for step two. The three numbers add up to the mounts in each case.
        ArtManager::ChunkPlan plan = ArtManager::PlanChunk(c.mounts, c.roomsBefore, c.previousTheme);
        EXPECT_EQ(plan.blanks, c.blanks);
        EXPECT_EQ(plan.step1, c.step1);
        EXPECT_EQ(plan.step2, c.step2);
    }
}

TEST_F(ArtManagerTest, PagesAddOnlyRecordsNotSeenBeforeAndKeepEveryAuthorForAPlayerLoggedIn) {
    // With an ID set, the filter on named authors is off, so record "c" stays in spite of its
    // author's 99 likes.
    game::LoginManager::SetCurrentID("someone");
    // Repeats are planted both inside a page ("a") and across the two pages ("b" and "x").
    AddPage({File("a"), File("b"), File("a")}, {File("x")});
    AddPage({File("b"), File("c", "Star", 99)}, {File("x"), File("y")});
    Feed().LoadNextPage();
    RunUntil([&] { return Feed().Initialized(); });
    Feed().LoadNextPage();
    // Initialized() is already true after the first page, so the second wait has to watch the
    // loading flag.
    RunUntil([&] { return !Feed().isLoadingPage; });
    EXPECT_EQ(Ids(Feed().step1FileData), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Ids(Feed().step2FileData), (std::vector<std::string>{"x", "y"}));
    // The ID is set through a static call, so it is put back by hand.
    game::LoginManager::SetCurrentID("");
}

TEST_F(ArtManagerTest, LoggedOutNamedAuthorsWaitUntilTheFeedRunsDryAndTheMostLikedNeverShow) {
    // The likes sit on both sides of the limit: at 34 the record is held back for later, at 35 it
    // is dropped for good.
    std::vector<FileData> kept = Feed().FilterOutPaintingsWithUsernames(
        {File("anon"), File("named34", "Painter", 34), File("named35", "Star", 35)});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].id, "anon");
    EXPECT_EQ(Ids(Feed().hiddenStep1List), std::vector<std::string>{"named34"});
    // Emptied so that what is released further down can only come from the page loaded next.
    Feed().hiddenStep1List.clear();

    AddPage({File("anon"), File("named34", "Painter", 34), File("named35", "Star", 35)}, Files("c", 3));
    // Together with the page above this makes four; the last three bring step-two records but no
    // step-one ones.
    for (int i = 0; i < 3; ++i) AddPage({}, Files("d" + std::to_string(i), 2));
    // Inside the shuffled pages an empty step-one page releases nothing.
    for (int i = 0; i < 4; ++i) {
        Feed().LoadNextPage();
        RunUntil([&] { return !Feed().isLoadingPage; });
    }
    EXPECT_EQ(Ids(Feed().step1FileData), std::vector<std::string>{"anon"});
    // Three pages without step-one records have gone by, yet the end is not declared, since a
    // later shuffled page could still hold some.
    EXPECT_FALSE(Feed().gotToEndStep1Images);
    // Past them, the first page without step-one paintings hands out the held-back ones.
    Feed().LoadNextPage();
    RunUntil([&] { return !Feed().isLoadingPage; });
    EXPECT_TRUE(Feed().gotToEndStep1Images);
    // The fifth request finds no page queued and gets an empty one. That releases named34, while
    // named35 was never kept and stays away.
    EXPECT_EQ(Ids(Feed().step1FileData), (std::vector<std::string>{"anon", "named34"}));
    EXPECT_TRUE(Feed().hiddenStep1List.empty());
}

TEST_F(ArtManagerTest, ARoomGetsBlanksPaintingsToFixAndFinishedOnesAsTheQueuesAllow) {
    // A shortage moves down the line. In the step-one shortfall the plan is 6 and 6, but 2 are in
    // stock, so step two covers the other 4 and shows 10. In the step-two shortfall the plan is 1,
    // 6 and 5; without step-one records 11 are wanted from step two, 3 exist, and the 8 left over
    // join the planned blank to make 9.
    struct Case {
        const char* name;
        int mounts, roomsBefore, step1Stock, step2Stock;
        bool previousTheme;
        int blank, needsFixing, complete, hallOfFame;
    } cases[] = {
        {"third room", 12, 2, 10, 20, false, 1, 6, 5, 0},
        {"first room", 12, 0, 10, 20, false, 0, 6, 6, 0},
        {"step-one shortfall", 12, 0, 2, 20, false, 0, 2, 10, 0},
        {"step-two shortfall gives blanks", 12, 2, 0, 3, false, 9, 0, 3, 0},
        {"past theme", 12, 2, 10, 20, true, 0, 0, 0, 12},
        {"fewer mounts than the plan", 2, 2, 10, 20, false, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArtManager& feed = Feed();
        // The manager is one object for the whole table. Reset() must also forget the seen ids, or
        // the next Stock() would be turned away as duplicates.
        feed.Reset();
        // Set by hand because the room count decides whether a blank is due, and Reset() does not
        // start it again.
        feed.roomCount = c.roomsBefore;
        Stock(c.step1Stock, c.step2Stock);
        if (c.previousTheme) game::WeeklyThemeManager::SetTheme("an old theme");
        ArtManager::Mounts room = Room(c.mounts);
        feed.AddPaintingsForChunk(room);
        WaitForRoom(room, static_cast<size_t>(c.mounts));
        auto canvases = Canvases(room);
        EXPECT_EQ(CountStatus(canvases, PaintingStatus::Blank), c.blank);
        EXPECT_EQ(CountStatus(canvases, PaintingStatus::NeedsFixing), c.needsFixing);
        EXPECT_EQ(CountStatus(canvases, PaintingStatus::Complete), c.complete);
        // Finished paintings of a past theme hang with their own status, so they are counted apart
        // from Complete.
        EXPECT_EQ(CountStatus(canvases, PaintingStatus::HallOfFame), c.hallOfFame);
        // The totals alone would miss two canvases on one mount and none on another.
        for (size_t i = 0; i < room.size(); ++i) EXPECT_EQ(room[i]->childCount(), 1) << "mount " << i;
        EXPECT_EQ(feed.roomCount, c.roomsBefore + 1);
        // Cleared inside the loop, so that the next case does not also run under a past theme.
        game::WeeklyThemeManager::ClearTheme();
    }
}

TEST_F(ArtManagerTest, CanvasesRiseOneAFrameAndResetKeepsTheBlankRhythm) {
    ArtManager& feed = Feed();
    std::vector<int> blanks;
    for (int room = 0; room < 3; ++room) {
        // The reset between rooms is the point: the expected {0, 0, 1} holds only if the room
        // count survives it.
        feed.Reset();
        // Twenty step-two records are more than four mounts can use, so a blank can come only from
        // the rhythm and not from a shortage.
        Stock(0, 20);
        ArtManager::Mounts mounts = Room(4);
        feed.AddPaintingsForChunk(mounts);
        // The first canvas is made at once, low, turned to face out of the wall; the
        // rest follow one a frame.
        auto first = Canvases(mounts);
        ASSERT_EQ(first.size(), 1u);
        engine::Vector3 local = first[0]->transform()->localPosition();
        EXPECT_NEAR(local.y, -ArtManager::ANIM_IN_DROP, 1e-4f);
        engine::Vector3 facing = first[0]->transform()->forward();
        EXPECT_NEAR(facing.z, -1.0f, 1e-4f) << "the canvas's forward goes into the wall";
        // One more frame brings exactly one more canvas, so the work of building a room is spread
        // out.
        Step();
        EXPECT_EQ(Canvases(mounts).size(), 2u);
        WaitForRoom(mounts, 4);
        // The drop was just the start of the rise; at rest the canvas sits level with its mount.
        EXPECT_NEAR(Canvases(mounts)[0]->transform()->localPosition().y, 0.0f, 1e-4f);
        blanks.push_back(CountStatus(Canvases(mounts), PaintingStatus::Blank));
    }
    EXPECT_EQ(blanks, (std::vector<int>{0, 0, 1}));
}

TEST_F(ArtManagerTest, TopRatedRoomsHangRankedPaintingsInPlaceAndLeaveMissingOnesEmpty) {
    // A single page is queued, so the request after it gets an empty list.
    topPages.push_back({File("t1"), File("t2")});
    ArtManager& feed = Feed();
    feed.LoadMoreTopRatedFiles();
    RunUntil([&] { return feed.HasTopRatedFiles(); });
    ArtManager::Mounts mounts = Room(3);
    feed.AddTopRatedPaintingsForChunk(mounts);
    EXPECT_EQ(Canvases(mounts).size(), 1u);
    Step();
    // One step is not enough for the second canvas, unlike in ordinary rooms, where the next one
    // comes after a single frame.
    EXPECT_EQ(Canvases(mounts).size(), 1u) << "two frames apart";
    WaitForRoom(mounts, 2);
    // There is no third record, and the mount stays bare instead of getting a blank canvas.
    EXPECT_EQ(mounts[2]->childCount(), 0);
    for (int i = 0; i < 2; ++i) {
        // Looking at one mount at a time ties the rank to the place: mount 0 must show "1" and
        // mount 1 must show "2".
        GalleryPaintingCanvas* canvas = Canvases({mounts[static_cast<size_t>(i)]})[0];
        EXPECT_EQ(canvas->GetPaintingStatus(), PaintingStatus::HallOfFame);
        EXPECT_EQ(canvas->indexText->text(), std::to_string(i + 1));
        EXPECT_NEAR(canvas->transform()->localPosition().y, 0.0f, 1e-4f);
    }
    // The reply that follows is empty: the list has ended.
    RunUntil([&] { return !feed.isLoadingTopRatedFiles; });
    EXPECT_TRUE(feed.gotToEndOfTopRated);
}

TEST_F(ArtManagerTest, AHallOfFameHangsAsManyAsItHasMountsForTheThemeAsked) {
    // Three records for two mounts: the surplus one is simply not hung.
    hot = {File("h1"), File("h2"), File("h3")};
    ArtManager::Mounts mounts = Room(2);
    Feed().AddPaintingsForHallOfFame(mounts, std::string("old theme"));
    WaitForRoom(mounts, 2);
    EXPECT_EQ(CountStatus(Canvases(mounts), PaintingStatus::HallOfFame), 2);
    ASSERT_EQ(hotPaths.size(), 1u);
    // The theme becomes part of the path, so its space has to be sent as %20.
    EXPECT_EQ(hotPaths[0], "/api/get/hot/old%20theme");
}

TEST_F(ArtManagerTest, AFailedFirstPageIsAskedForAgainWithGrowingWaitsUntilItComes) {
    SetDown(true);
    ArtManager& feed = Feed();
    feed.LoadNextPage();
    // A failed request must clear the loading flag, or neither this wait nor a later retry could
    // go on.
    RunUntil([&] { return !feed.isLoadingPage; });
    const int failedOnce = FeedRequests();
    EXPECT_EQ(failedOnce, 0) << "the fake counts only answered pages";
    // Measure the waits while the server stays down: from the end of one failed round to
    // the start of the next, so however long a failing request takes on a busy machine
    // is not counted as waiting.
    std::vector<double> waits;
    // The loop samples the flag after each step. A change to loading ends a wait and records it; a
    // change back marks the end of a round, from which the next wait is measured.
    bool wasLoading = false;
    double roundEnded = clock->Now();
    const double start = clock->Now();
    while (clock->Now() - start < 100.0) {
        Step(0.05);
        if (feed.isLoadingPage && !wasLoading) waits.push_back(clock->Now() - roundEnded);
        if (!feed.isLoadingPage && wasLoading) roundEnded = clock->Now();
        wasLoading = feed.isLoadingPage;
    }
    // The loop below looks at neighbouring pairs, so it would prove nothing with fewer than two
    // waits.
    ASSERT_GE(waits.size(), 5u);
    EXPECT_GE(waits[0], 0.9);
    for (size_t i = 0; i + 1 < waits.size(); ++i) {
        // The factor 0.9 and the extra half second leave room for waits being measured in steps of
        // 0.05 rather than exactly.
        EXPECT_GE(waits[i + 1], waits[i] * 0.9) << "waits never shrink";
        EXPECT_LE(waits[i + 1], game::ArtManager::RETRY_MAX_SECONDS + 0.5) << "and stop growing at the cap";
    }
    // A hundred seconds of failures must not pass for a loaded feed.
    EXPECT_FALSE(feed.Initialized());

    SetDown(false);
    AddPage({File("a")}, {File("x")});
    // LoadNextPage() is not called again here; the manager's own retry has to fetch the page.
    RunUntil([&] { return feed.Initialized(); }, 60 * 60, 0.05);
    EXPECT_EQ(Ids(feed.step2FileData), std::vector<std::string>{"x"});
    // Failed pages were not counted as seen: the first page answered is the first asked.
    game::ArtNetworking* net = game::ArtNetworking::Instance();
    // The index moved once in spite of the many failures, so no page of the shuffled order was
    // skipped.
    EXPECT_EQ(net->fileListPageIndex, 1);
    ASSERT_EQ(feedPaths.size(), 1u);
    EXPECT_EQ(feedPaths[0], "/api/get/files/" + std::to_string(net->shuffledPageIndices[0]));
    // Once in, nothing more is asked for on its own.
    Step(1.0, 40);
    EXPECT_EQ(FeedRequests(), 1);
}

TEST_F(ArtManagerTest, RepliesForAnOlderGenerationAreDropped) {
    AddPage({File("old1")}, {File("old2")});
    AddPage({File("new1")}, {File("new2")});
    // The top-rated list and the hall of fame are requested before the reset as well, so late
    // replies of three kinds have to be dropped.
    topPages.push_back({File("oldTop")});
    hot = {File("oldHot")};
    ArtManager& feed = Feed();
    const uint64_t before = feed.Generation();
    feed.LoadNextPage();
    feed.LoadMoreTopRatedFiles();
    ArtManager::Mounts hall = Room(2);
    feed.AddPaintingsForHallOfFame(hall);
    feed.Reset();
    EXPECT_GT(feed.Generation(), before);
    // The new generation asks at once, without waiting for the old request.
    feed.LoadNextPage();
    // The flag is up again for the new request, although the old one may still be on its way.
    EXPECT_TRUE(feed.isLoadingPage);
    Settle();
    // Only the new request's page is in, whichever of the two pages it was given.
    EXPECT_EQ(feed.step2FileData.size(), 1u);
    EXPECT_EQ(feed.step1FileData.size(), 1u);
    EXPECT_TRUE(feed.topRatedFileData.empty());
    // A dropped reply must not leave this flag set.
    EXPECT_FALSE(feed.isLoadingTopRatedFiles);
    // The old hall-of-fame reply does hold a record, yet nothing may be hung from it.
    EXPECT_TRUE(Canvases(hall).empty());
}

TEST_F(ArtManagerTest, WithTheServerDownRoomsFillWithBlanksAndLaterRoomsGetPaintings) {
    SetDown(true);
    ArtManager& feed = Feed();
    ArtManager::Mounts first = Room(6);
    feed.AddPaintingsForChunk(first);
    WaitForRoom(first, 6);
    // A failed feed does not leave a room waiting: the missing paintings are replaced by blanks.
    EXPECT_EQ(CountStatus(Canvases(first), PaintingStatus::Blank), 6);

    SetDown(false);
    AddPage(Files("s1_", 4), Files("s2_", 8));
    // The feed recovers by its own retries, started by the room above and not by this test.
    RunUntil([&] { return feed.Initialized(); }, 60 * 60, 0.05);
    ArtManager::Mounts second = Room(6);
    feed.AddPaintingsForChunk(second);
    WaitForRoom(second, 6);
    // The second room is due no blank. Step one could take all 6 mounts but has 4 records, so step
    // two fills the remaining 2.
    EXPECT_EQ(CountStatus(Canvases(second), PaintingStatus::NeedsFixing), 4);
    EXPECT_EQ(CountStatus(Canvases(second), PaintingStatus::Complete), 2);
}

}  // namespace
