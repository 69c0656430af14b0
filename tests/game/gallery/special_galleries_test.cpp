// The special galleries against a recording stand-in for the art feed and the weekly
// themes: which rooms are built, when and where, what is hung or placed in them, and the
// glide back past a corridor's last room, with the real walking player.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "game/gallery/galleries_of_the_week_spawner.h"
#include "game/gallery/gotw_preview_hall_of_fame.h"
#include "game/gallery/hall_of_fame_manager.h"
#include "game/gallery/liked_paintings_spawner.h"
#include "game/gallery/my_paintings_spawner.h"
#include "game/gallery/room_array.h"
#include "game/gallery/special_gallery_feed.h"
#include "game/gallery/top_rated_spawner.h"
#include "game/net/login_manager.h"
#include "game/settings/localizer.h"
#include "tests/game/player/player_fixture.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
using game::PaintingStatus;
using game::SpecialGalleryFeed;
using Mounts = std::vector<Ref<Transform>>;

// One recorded call to the feed's canvas maker. The parent links the record to a mounting point,
// which is how IdsOn finds the paintings of a room.
struct CanvasCall {
    std::string id;
    PaintingStatus status;
    int index;
    bool animIn;
    Ref<Transform> parent;
};

// One recorded hall of fame request. An empty overrideTheme means the caller named no theme, which
// the tests keep apart from a named one.
struct HallOfFameCall {
    Mounts mounts;
    std::optional<std::string> overrideTheme;
};

// A room object as the scene builder hands it over: a root and its mounting points.
struct RoomParts {
    GameObject* root = nullptr;
    Mounts mounts;
};

// Mounts stand one unit apart from local x = -3, so 8 of them run from -3 to 4. The root is
// switched off last, once its mounts are in place; templates are made inactive this way.
RoomParts MakeRoomParts(const char* name, Vector3 pos, int mountCount, bool active = true) {
    RoomParts r;
    r.root = GameObject::Create(name);
    r.root->transform()->SetPosition(pos);
    for (int i = 0; i < mountCount; ++i) {
        GameObject* m = GameObject::Create("Mount", r.root->transform());
        m->transform()->SetLocalPosition({-3.0f + static_cast<float>(i), 2, 4});
        r.mounts.emplace_back(m->transform());
    }
    r.root->SetActive(active);
    return r;
}

// Only the id is filled in, because the tests tell paintings apart by nothing else.
protocol::FileData Painting(const std::string& id) {
    protocol::FileData d;
    d.id = id;
    return d;
}

// Numbers the ids from 0, so Paintings(3, "mine-") gives mine-0, mine-1 and mine-2 in that order,
// which is the order the tests expect on the walls.
std::vector<protocol::FileData> Paintings(int n, const std::string& prefix) {
    std::vector<protocol::FileData> out;
    for (int i = 0; i < n; ++i) out.push_back(Painting(prefix + std::to_string(i)));
    return out;
}

class SpecialGalleryTest : public playertest::PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // The feed hooks and the login are static and outlive a single test, so both are reset
        // before the recording hooks go in. Each test then starts logged out.
        SpecialGalleryFeed::Restore();
        game::LoginManager::LogOut();
        SpecialGalleryFeed::createCanvasForData = [this](SpecialGalleryFeed::Record data, Transform& parent,
                                                         PaintingStatus status, int index, bool animIn) {
            // A null record is stored with an empty id, so a call without a painting still shows
            // up in the count.
            canvasCalls.push_back({data ? data->id : "", status, index, animIn, Ref<Transform>(&parent)});
            // The canvas is a real object under its mounting point, so a corridor can list it and
            // notice when it is destroyed.
            GameObject* go = GameObject::Create("Canvas", &parent);
            return go->AddComponent<game::GalleryPaintingCanvas>();
        };
        // The flag is read at each call, not copied, so a test can let the paintings arrive in the
        // middle of a run. The theme hooks below work the same way.
        SpecialGalleryFeed::hasTopRatedFiles = [this] { return hasTopRated; };
        SpecialGalleryFeed::loadMoreTopRatedFiles = [this] { ++topRatedLoads; };
        SpecialGalleryFeed::addTopRatedPaintingsForChunk = [this](Mounts m) {
            // The mounts and the game time are pushed together, so entry i of both lists belongs
            // to the same fill.
            topRatedFills.push_back(m);
            topRatedFillTimes.push_back(engine::Time::time());
        };
        SpecialGalleryFeed::addPaintingsForHallOfFame = [this](Mounts m, std::optional<std::string> theme) {
            hallOfFameCalls.push_back({std::move(m), std::move(theme)});
        };
        SpecialGalleryFeed::themesInitialized = [this] { return themesLoaded; };
        SpecialGalleryFeed::pastThemeIDs = [this] {
            // The server lists themes oldest first; the past ones come newest first.
            return std::vector<std::string>(serverThemes.rbegin(), serverThemes.rend());
        };
        SpecialGalleryFeed::thisWeeksThemeName = [this] { return thisWeek; };
        SpecialGalleryFeed::hasTheme = [this] { return insideTheme; };
    }
    void TearDown() override {
        // The hooks capture this fixture, so they must be dropped before it goes away; a later
        // call through them would reach a dead object.
        SpecialGalleryFeed::Restore();
        game::LoginManager::LogOut();
        PlayerFixture::TearDown();
    }

    // Logs in one fixed player with the given lists. The current id and the record's id must stay
    // the same. Calling it in the middle of a test stands for a later login.
    static void LogInWith(std::vector<protocol::FileData> mine, std::vector<protocol::FileData> liked) {
        protocol::UserRecord record;
        record.username = "painter";
        record.id = "u-1";
        record.myPieces = std::move(mine);
        record.likedPieces = std::move(liked);
        game::LoginManager::SetCurrentID("u-1");
        game::LoginManager::SetUserRecord(record);
    }

    // A corridor of painting rooms with its first room at `firstRoomPos`, `mounts` per room.
    template <class Spawner>
    Spawner* MakeCorridor(int mounts, Vector3 firstRoomPos = {}) {
        // The template is parked 200 units below and inactive, so it does not take part as a room.
        // firstRoomMounts is overwritten on every call, so with two corridors in one test it
        // refers to the newer one.
        RoomParts first = MakeRoomParts("First Room", firstRoomPos, mounts);
        RoomParts roomTemplate = MakeRoomParts("Room Template", {0, -200, 0}, mounts, false);
        auto* host = GameObject::Create("Corridor");
        auto* spawner = host->AddComponent<Spawner>();
        spawner->firstRoom = game::MyPaintingsChunk::Attach(*first.root, first.mounts);
        spawner->myPaintingsChunkTemplate = game::MyPaintingsChunk::Attach(*roomTemplate.root, roomTemplate.mounts);
        firstRoomMounts = first.mounts;
        return spawner;
    }

    // Moves the body only; a corridor reacts on the next frame, so callers run Frame() before they
    // check anything.
    void Teleport(Vector3 p) { player->t->SetPosition(p); }
    bool ColliderOn() const { return player->characterController->enabled(); }
    // Frames until `done` holds, at most `seconds` of game time.
    template <class Pred>
    bool RunUntil(Pred done, float seconds = 5.0f) {
        // The condition is tested before each frame, so one that already holds costs no frame. The
        // limit keeps a glide that never ends from hanging the test: 5 seconds at 0.02 per frame
        // is about 250 frames. The result says whether the condition was met or time ran out.
        for (int i = 0; i < static_cast<int>(seconds / DT) && !done(); ++i) Frame();
        return done();
    }
    // Lists ids in mount order, then in call order within a mount. It reads the recorded calls and
    // not the scene, so a painting that was hung and later destroyed is still listed.
    std::vector<std::string> IdsOn(const Mounts& mounts) const {
        std::vector<std::string> ids;
        for (const auto& m : mounts)
            for (const auto& c : canvasCalls)
                if (c.parent == m) ids.push_back(c.id);
        return ids;
    }

    std::vector<CanvasCall> canvasCalls;
    bool hasTopRated = false;
    int topRatedLoads = 0;
    std::vector<Mounts> topRatedFills;
    std::vector<float> topRatedFillTimes;
    std::vector<HallOfFameCall> hallOfFameCalls;
    bool themesLoaded = false;
    std::vector<std::string> serverThemes;
    // Empty means that no theme runs this week.
    std::optional<std::string> thisWeek;
    bool insideTheme = false;
    Mounts firstRoomMounts;
};

// ---- rooms by position ----

TEST(SpecialGalleryRooms, ThePlayersRoomFollowsEachCorridorsDirectionAndBounds) {
    // The origin is away from zero on both axes, so an index computed without subtracting it would
    // come out wrong.
    const Vector3 o{5, 0, 100};
    const struct {
        const char* corridor;
        Vector3 pos;
        // The room index, or -1 for a place outside the corridor. Rooms are 22 apart: for "mine",
        // z = 67 is 33 below the origin, 33 / 22 = 1.5, which rounds to 2. The near edge is half a
        // room behind the first: an offset of 10.9 still counts as room 0, while 11 is outside.
        // For "gotw", a z of 1e12 would give an index too large for an int, and the expected
        // result is held at 1000000000.
        int expected;
    } cases[] = {
        {"mine", {5, 0, 100}, 0},    {"mine", {5, 0, 110.9f}, 0},   {"mine", {5, 0, 111}, -1},
        {"mine", {9.9f, 0, 89}, 0},  {"mine", {10, 0, 89}, -1},     {"mine", {5, 0, 89}, 0},  // -0.5 to even
        {"mine", {5, 0, 67}, 2},     {"mine", {5, 0, 78}, 1},       {"mine", {5, 0, 56}, 2},  // -1.5, -2 -> 2
        {"liked", {5, 0, 100}, 0},   {"liked", {-5.9f, 0, 100}, 0}, {"liked", {-6, 0, 100}, -1},
        {"liked", {16, 0, 100}, 0},  {"liked", {38, 0, 100}, 2},    {"liked", {27, 0, 150}, -1},
        {"liked", {27, 0, -500}, 1}, {"gotw", {5, 0, 89.1f}, 0},    {"gotw", {5, 0, 89}, -1},
        {"gotw", {5, 0, 133}, 2},    {"gotw", {-0.1f, 0, 100}, -1}, {"gotw", {5, 0, 1.0e12f}, 1000000000},
    };
    for (const auto& c : cases) {
        int got = std::string(c.corridor) == "mine"    ? game::MyPaintingsSpawner::GetPosIndex(c.pos, o)
                  : std::string(c.corridor) == "liked" ? game::LikedPaintingsSpawner::GetPosIndex(c.pos, o)
                                                       : game::GalleriesOfTheWeekSpawner::GetPosIndex(c.pos, o);
        EXPECT_EQ(got, c.expected) << c.corridor << " at " << c.pos.x << ", " << c.pos.z;
    }
    // Two rooms of 22 are 44 units: own rooms go down in z to 100 - 44 = 56, liked rooms go up in
    // x to 5 + 44 = 49, and the weekly rooms go up in z to 144.
    EXPECT_EQ(game::MyPaintingsSpawner::IndexToPosition(2, o), (Vector3{5, 0, 56}));
    EXPECT_EQ(game::LikedPaintingsSpawner::IndexToPosition(2, o), (Vector3{49, 0, 100}));
    EXPECT_EQ(game::GalleriesOfTheWeekSpawner::IndexToPosition(2, o), (Vector3{5, 0, 144}));
}

TEST(SpecialGalleryRooms, ARoomArrayHoldsFiftyThousandRoomsAndNothingOutside) {
    // A plain TEST has no fixture to set up the engine, so it makes its own before creating any
    // object.
    engine::Engine eng;
    game::RoomArray<Transform> rooms;
    GameObject* a = GameObject::Create("A");
    // Covers both sides of the range and the extreme values, where arithmetic on the index could
    // overflow. A refused Set must leave the slot reading as empty.
    for (int32_t index : {-1, 50000, 50001, INT32_MIN, INT32_MAX}) {
        EXPECT_FALSE(rooms.Set(index, a->transform())) << index;
        EXPECT_TRUE(rooms.IsEmpty(index)) << index;
    }
    EXPECT_TRUE(rooms.Set(49999, a->transform()));
    EXPECT_EQ(rooms.Get(49999), a->transform());
    EXPECT_TRUE(rooms.IsEmpty(49998));
    // Takes effect at once, so no frame is needed before the slot is read again.
    engine::Object::DestroyImmediate(a);
    EXPECT_TRUE(rooms.IsEmpty(49999));  // a destroyed room reads as empty, not as a stale pointer
}

// ---- my paintings and liked paintings ----

TEST_F(SpecialGalleryTest, ThreeOwnPaintingsHangInTheFirstRoomAndWalkingOnGlidesTheBodyBack) {
    // Three paintings for eight mounts: all fit in the first room, so no further room is due and
    // room 1 stays unbuilt.
    LogInWith(Paintings(3, "mine-"), {});
    MakePlayer({0, 1, 0});
    Settle();
    auto* corridor = MakeCorridor<game::MyPaintingsSpawner>(8);
    Frame();
    ASSERT_EQ(canvasCalls.size(), 3u);
    EXPECT_EQ(IdsOn(firstRoomMounts), (std::vector<std::string>{"mine-0", "mine-1", "mine-2"}));
    for (const auto& c : canvasCalls) {
        EXPECT_EQ(c.status, PaintingStatus::MyPaintings);
        EXPECT_EQ(c.index, 0);
        EXPECT_TRUE(c.animIn);
    }
    // The first three mounting points, in order.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(canvasCalls[static_cast<size_t>(i)].parent, firstRoomMounts[static_cast<size_t>(i)]);

    Teleport({0, 1, -22});  // room 1
    Frame();
    // The first room is held apart from the array, so a corridor that has only its first room
    // stores none.
    EXPECT_EQ(corridor->chunks.StoredCount(), 0);
    EXPECT_EQ(corridor->lastChunkIndex, 0);
    EXPECT_TRUE(corridor->IsReturning());
    // The character controller is off for as long as the glide moves the body, and is on again
    // when the glide ends. Leaving it off would leave the player unable to walk.
    EXPECT_FALSE(ColliderOn());
    ASSERT_TRUE(RunUntil([&] { return !corridor->IsReturning(); }));
    EXPECT_NEAR(Pos().x, 0.0f, 0.05f);
    EXPECT_NEAR(Pos().z, 0.0f, 0.05f);
    EXPECT_TRUE(ColliderOn());
    // Walking again, the body stays where the glide left it.
    Frames(25);
    EXPECT_NEAR(Pos().z, 0.0f, 0.1f);
    EXPECT_FALSE(corridor->IsReturning());
    EXPECT_EQ(canvasCalls.size(), 3u);
}

TEST_F(SpecialGalleryTest, TheGlideTakesADistanceOverThirtyTwoSecondsEasedInAndOut) {
    LogInWith({}, {});
    MakePlayer({0, 1, 0});
    Settle();
    auto* corridor = MakeCorridor<game::MyPaintingsSpawner>(4, {0, 0, 0});
    Frame();
    Teleport({0, 1, -26});  // room 1 (rounded), 26 units from the first room along z
    Frame();
    ASSERT_TRUE(corridor->IsReturning());
    // The clock is read after the frame that started the glide, so the measured time can differ
    // from the ideal by a few frames; the tolerance of three frames at the end allows for that.
    const float start = engine::Time::time();
    const Vector3 from = Pos();
    const Vector3 to = corridor->ReturnPosition();
    // The speed is fixed and the time follows from the distance: 26 units take 26 / 32 = 0.8125
    // seconds, about 41 frames.
    const float expected = engine::Vector3::Distance(from, to) / 32.0f;
    EXPECT_NEAR(game::LinearSpawner::GlideSeconds(16.0f), 0.5f, 1e-6f);

    // Eased: a quarter of the way through the time it has covered well under a quarter of
    // the distance; halfway it is near the middle.
    RunUntil([&] { return engine::Time::time() - start >= expected * 0.25f; });
    EXPECT_LT(std::fabs(Pos().z - from.z), std::fabs(to.z - from.z) * 0.25f);
    RunUntil([&] { return engine::Time::time() - start >= expected * 0.5f; });
    // The check falls on a whole frame, a little past the exact half, and the body moves fastest
    // there, hence the tolerance of a tenth of the distance.
    EXPECT_NEAR(Pos().z, (from.z + to.z) / 2, std::fabs(to.z - from.z) * 0.1f);
    ASSERT_TRUE(RunUntil([&] { return !corridor->IsReturning(); }));
    const float took = engine::Time::time() - start;
    EXPECT_NEAR(took, expected, 3 * static_cast<float>(DT));
    EXPECT_NEAR(Pos().z, to.z, 0.05f);
}

// Something the player can ride: the body is carried by the horse's root.
class TestHorse : public engine::Clonable<TestHorse, game::InteractableObject> {
public:
    std::string InteractVerb() const override { return "ride"; }
    bool Interactable() const override { return true; }
    bool MustBeFacing() const override { return false; }
};

TEST_F(SpecialGalleryTest, ARiderIsGlidedBackOnTheHorseAndTheCollidersStaysOff) {
    LogInWith({}, {});
    MakePlayer({0, 1, 0});
    Settle();
    auto* corridor = MakeCorridor<game::MyPaintingsSpawner>(4);
    Frame();
    GameObject* horseRoot = GameObject::Create("Horse");
    // The ridden component sits on a child of the horse. The glide has to move the horse's root;
    // moving the saddle alone would leave the root at z = -44 and fail the position check.
    GameObject* saddle = GameObject::Create("Saddle", horseRoot->transform());
    auto* horse = saddle->AddComponent<TestHorse>();
    horseRoot->transform()->SetPosition({0, 0, -44});
    player->SetHorse(horse);
    Teleport({0, 1, -44});  // room 2
    Frame();
    ASSERT_TRUE(corridor->IsReturning());
    ASSERT_TRUE(RunUntil([&] { return !corridor->IsReturning(); }));
    EXPECT_EQ(horseRoot->transform()->position(), corridor->ReturnPosition());
    // For a walker the end of the glide switches the controller on. For a rider it must stay off,
    // and the rider must still be on the same horse.
    EXPECT_FALSE(ColliderOn());
    EXPECT_EQ(player->currentHorse.Get(), horse);
}

TEST_F(SpecialGalleryTest, LikedRoomsGoAlongXTurnedAQuarterAndAddOneRoomAheadWhilePaintingsRemain) {
    // Both lists are filled, so an own painting hung among the liked ones would show in the ids.
    // Nine liked paintings at four per room make 4 + 4 + 1, so room 2 is the last and holds one.
    LogInWith(Paintings(2, "mine-"), Paintings(9, "liked-"));
    MakePlayer({0, 1, 0});
    Settle();
    auto* corridor = MakeCorridor<game::LikedPaintingsSpawner>(4);
    Frame();
    EXPECT_EQ(IdsOn(firstRoomMounts), (std::vector<std::string>{"liked-0", "liked-1", "liked-2", "liked-3"}));
    ASSERT_EQ(corridor->chunks.StoredCount(), 1);  // the room ahead of the first
    game::MyPaintingsChunk* room1 = corridor->chunks.Get(1);
    ASSERT_NE(room1, nullptr);
    EXPECT_EQ(IdsOn(room1->canvasSpawnLocations),
              (std::vector<std::string>{"liked-4", "liked-5", "liked-6", "liked-7"}));
    // Only one room is added ahead of the player. Room 2 has to wait until the player stands in
    // room 1, although paintings for it are left.
    EXPECT_TRUE(corridor->chunks.IsEmpty(2));
    Frames(120);  // the rise is over
    EXPECT_LT(engine::Vector3::Distance(room1->t->position(), {22, 0, 0}), 1e-3f);
    EXPECT_NEAR(room1->t->eulerAngles().y, 90.0f, 0.1f);
    EXPECT_TRUE(room1->gameObject()->activeInHierarchy());

    Teleport({22, 1, 0});
    Frame();
    game::MyPaintingsChunk* room2 = corridor->chunks.Get(2);
    ASSERT_NE(room2, nullptr);
    EXPECT_EQ(IdsOn(room2->canvasSpawnLocations), (std::vector<std::string>{"liked-8"}));
    EXPECT_EQ(corridor->lastChunkIndex, 2);
    Teleport({44, 1, 0});
    Frame();
    EXPECT_TRUE(corridor->chunks.IsEmpty(3));  // nothing left to hang
    EXPECT_FALSE(corridor->IsReturning());     // room 2 is the last, and it stands
    for (const auto& c : canvasCalls) EXPECT_EQ(c.status, PaintingStatus::MyLikes);
}

TEST_F(SpecialGalleryTest, OwnRoomsGoTowardsNegativeZTurnedHalfATurn) {
    // Five paintings at four per room leave one over, which is what makes room 1 necessary.
    LogInWith(Paintings(5, "mine-"), {});
    MakePlayer({0, 1, 0});
    Settle();
    auto* corridor = MakeCorridor<game::MyPaintingsSpawner>(4);
    Frames(100);
    game::MyPaintingsChunk* room1 = corridor->chunks.Get(1);
    ASSERT_NE(room1, nullptr);
    EXPECT_LT(engine::Vector3::Distance(room1->t->position(), {0, 0, -22}), 1e-3f);
    // Half a turn can be read back as 180 or -180 degrees, so the sign is dropped.
    EXPECT_NEAR(std::fabs(room1->t->eulerAngles().y), 180.0f, 0.1f);
    EXPECT_EQ(IdsOn(room1->canvasSpawnLocations), (std::vector<std::string>{"mine-4"}));
}

TEST_F(SpecialGalleryTest, WithoutALoggedInPlayerTheCorridorStaysEmptyAndItsSignSaysWhy) {
    MakePlayer({0, 1, 0});
    Settle();
    auto* corridor = MakeCorridor<game::MyPaintingsSpawner>(4);
    GameObject* sign = GameObject::Create("Sign");
    auto* label = GameObject::Create("Text", sign->transform())->AddComponent<engine::TextLabel>();
    // The sign starts hidden, so finding it shown later proves that the corridor switched it on.
    sign->SetActive(false);
    corridor->emptySign = sign;
    corridor->emptySignText = label;
    Frames(5);
    Teleport({0, 1, -22});
    Frames(5);
    EXPECT_TRUE(canvasCalls.empty());
    EXPECT_EQ(corridor->chunks.StoredCount(), 0);
    // Not known differs from known to be empty. Logged out, the lists are unknown and the sign
    // asks for a login; the liked corridor below has a known, empty list and gets a different
    // text.
    EXPECT_FALSE(corridor->PaintingsKnown());
    EXPECT_TRUE(sign->activeSelf());
    EXPECT_EQ(label->text(), game::Localizer::GetText("log_in_to_see_paintings"));
    // Two empty strings would pass the comparison above, so the label must also have some text.
    EXPECT_FALSE(label->text().empty());
    ASSERT_TRUE(RunUntil([&] { return !corridor->IsReturning(); }));

    // Logging in later fills the corridor; a player with nothing liked is told so.
    LogInWith(Paintings(2, "mine-"), {});
    Frame();
    EXPECT_EQ(IdsOn(firstRoomMounts), (std::vector<std::string>{"mine-0", "mine-1"}));
    EXPECT_FALSE(sign->activeSelf());

    // Stands 100 units along x, clear of the first corridor, with a sign of its own.
    auto* likes = MakeCorridor<game::LikedPaintingsSpawner>(4, {100, 0, 0});
    GameObject* likesSign = GameObject::Create("Likes Sign");
    auto* likesLabel = GameObject::Create("Text", likesSign->transform())->AddComponent<engine::TextLabel>();
    likes->emptySign = likesSign;
    likes->emptySignText = likesLabel;
    Frame();
    EXPECT_TRUE(likes->PaintingsKnown());
    EXPECT_TRUE(likesSign->activeSelf());
    EXPECT_EQ(likesLabel->text(), game::Localizer::GetText("no_liked_paintings_yet"));
}

TEST_F(SpecialGalleryTest, ACanvasRemovedFromTheCorridorLeavesNothingBehindInItsLists) {
    // Six paintings at three per room fill the first room and room 1 exactly.
    LogInWith(Paintings(6, "mine-"), {});
    MakePlayer({0, 1, 0});
    Settle();
    auto* corridor = MakeCorridor<game::MyPaintingsSpawner>(3);
    Frame();
    std::vector<game::GalleryPaintingCanvas*> hung = corridor->Canvases();
    ASSERT_EQ(hung.size(), 6u);  // the first room and room 1
    engine::Object::Destroy(hung[1]->gameObject());
    // Destroy is carried out with the frame, unlike DestroyImmediate, so the list is read only
    // afterwards.
    Frame();
    std::vector<game::GalleryPaintingCanvas*> left = corridor->Canvases();
    ASSERT_EQ(left.size(), 5u);
    for (auto* c : left) {
        EXPECT_TRUE(c->IsAlive());
        EXPECT_FALSE(c->gameObject()->IsDestroying());
    }
    // Destroying a whole room reads as an empty slot, not a stale one.
    engine::Object::Destroy(corridor->chunks.Get(1)->gameObject());
    Frame();
    // Room 1 takes its three canvases with it. The two that remain are those of the first room,
    // which lost one earlier: 6 - 1 - 3 = 2.
    EXPECT_EQ(corridor->Canvases().size(), 2u);
    EXPECT_TRUE(corridor->chunks.IsEmpty(1));
}

TEST_F(SpecialGalleryTest, TheCorridorEndsAtItsFiftyThousandthRoom) {
    // With one mount per room, ten paintings leave plenty after the first frame, so a room that is
    // not built is due to the end of the array and not to a lack of paintings.
    LogInWith(Paintings(10, "mine-"), {});
    MakePlayer({0, 1, 0});
    Settle();
    auto* corridor = MakeCorridor<game::MyPaintingsSpawner>(1);
    Frame();
    const int32_t before = corridor->currentPaintingIndex;
    corridor->EnsureChunks(49999);  // room 50000 would be outside
    EXPECT_TRUE(corridor->chunks.IsEmpty(50000));
    // A room that cannot be stored must not use up paintings, so the index stays where it was.
    EXPECT_EQ(corridor->currentPaintingIndex, before);
    // EnsureChunks builds the room after the one it is given, so 49998 asks for 49999, the last
    // slot of the array.
    corridor->EnsureChunks(49998);
    EXPECT_NE(corridor->chunks.Get(49999), nullptr);
    EXPECT_EQ(corridor->lastChunkIndex, 49999);
    // A player far beyond the end is glided back rather than reading past the rooms.
    Teleport({0, 1, -22.0f * 60000});
    Frame();
    EXPECT_TRUE(corridor->IsReturning());
}

// ---- galleries of the week ----

class GalleriesOfTheWeekTest : public SpecialGalleryTest {
protected:
    // Builds a weekly corridor. Its first room is a bare transform without portal points, so the
    // themes start in room 1. The room template has `mounts` portal points, and the portal
    // template is inactive like the room's.
    game::GalleriesOfTheWeekSpawner* MakeGotw(int mounts) {
        RoomParts first = MakeRoomParts("GotW First Room", {0, 0, 0}, 0);
        RoomParts roomTemplate = MakeRoomParts("GotW Room Template", {0, -200, 0}, mounts, false);
        // An angle that matches neither the quarter turn nor the half turn of the painting
        // corridors, so a turn applied by mistake would be noticed.
        roomTemplate.root->transform()->SetRotation(engine::Quaternion::Euler({0, 30, 0}));
        GameObject* portal = GameObject::Create("Past Theme Portal");
        auto* portalTemplate = portal->AddComponent<game::PastThemePortal>();
        portal->SetActive(false);
        auto* spawner = GameObject::Create("GotW")->AddComponent<game::GalleriesOfTheWeekSpawner>();
        spawner->firstRoom = first.root->transform();
        spawner->gowChunkTemplate = game::GalleriesOfTheWeekChunk::Attach(*roomTemplate.root, roomTemplate.mounts);
        spawner->pastThemePortalTemplate = portalTemplate;
        return spawner;
    }
    // Unlike IdsOn, this reads the scene itself: the portals found under each point, in point
    // order. A point without a portal adds nothing, so a partly filled room gives a shorter list.
    static std::vector<std::string> ThemesOn(const game::GalleriesOfTheWeekChunk* room) {
        std::vector<std::string> themes;
        for (const auto& m : room->portalSpawnLocations)
            for (Transform* child : m->Children())
                if (auto* p = child->gameObject()->GetComponent<game::PastThemePortal>()) themes.push_back(p->theme);
        return themes;
    }
};

TEST_F(GalleriesOfTheWeekTest, PastThemesStandNewestFirstOnePortalPerPointUntilTheyRunOut) {
    // Five themes at three per room give t5, t4, t3 in room 1 and t2, t1 in room 2, with one point
    // left empty and nothing for a room 3.
    serverThemes = {"t1", "t2", "t3", "t4", "t5"};
    MakePlayer({0, 1, 0});
    Settle();
    auto* corridor = MakeGotw(3);
    Frames(10);
    EXPECT_EQ(corridor->gowChunks.StoredCount(), 0);  // the list is not in yet
    themesLoaded = true;
    Frames(10);
    game::GalleriesOfTheWeekChunk* room1 = corridor->gowChunks.Get(1);
    ASSERT_NE(room1, nullptr);
    EXPECT_EQ(ThemesOn(room1), (std::vector<std::string>{"t5", "t4", "t3"}));
    EXPECT_NEAR(room1->t->eulerAngles().y, 30.0f, 0.1f);  // the template's own orientation
    EXPECT_TRUE(corridor->gowChunks.IsEmpty(2));

    Teleport({0, 1, 22});
    Frame();
    // Rooms are built at a limited pace, so room 2 may not stand on the very next frame; it gets
    // up to one second.
    ASSERT_TRUE(RunUntil([&] { return corridor->gowChunks.Get(2) != nullptr; }, 1.0f));
    EXPECT_EQ(ThemesOn(corridor->gowChunks.Get(2)), (std::vector<std::string>{"t2", "t1"}));
    Frames(100);  // the rise is over
    EXPECT_LT(engine::Vector3::Distance(corridor->gowChunks.Get(2)->t->position(), {0, 0, 44}), 1e-3f);

    Teleport({0, 1, 44});
    Frames(20);
    EXPECT_TRUE(corridor->gowChunks.IsEmpty(3));  // exhausted
    EXPECT_EQ(corridor->lastChunkIndex, 2);
    EXPECT_FALSE(corridor->IsReturning());
    // z = 66 is where room 3 would be. Room 2 is the last, so standing here starts the glide back.
    Teleport({0, 1, 66});
    Frame();
    ASSERT_TRUE(corridor->IsReturning());
    ASSERT_TRUE(RunUntil([&] { return !corridor->IsReturning(); }));
    EXPECT_NEAR(Pos().z, 3.0f, 0.05f);  // a few steps into the first room
}

TEST_F(GalleriesOfTheWeekTest, RoomsComeAtMostOneEveryTwelveHundredthsOfASecond) {
    serverThemes = {"t1", "t2", "t3", "t4", "t5", "t6"};
    themesLoaded = true;
    MakePlayer({0, 1, 0});
    Settle();
    auto* corridor = MakeGotw(1);
    // Walk one room a frame: the corridor keeps its own pace.
    std::vector<float> builtAt;
    for (int step = 0; step < 60 && builtAt.size() < 4; ++step) {
        const int ahead = corridor->lastChunkIndex;
        // Puts the player in the newest room each frame, so the next room is always due and only
        // the corridor's own pace can hold it back.
        Teleport({0, 1, 22.0f * static_cast<float>(ahead)});
        Frame();
        if (corridor->lastChunkIndex > ahead) builtAt.push_back(engine::Time::time());
    }
    // Makes sure the loop ended with four rooms and not by running out of its 60 steps; with fewer
    // rooms the gaps below would prove little.
    ASSERT_EQ(builtAt.size(), 4u);
    // The small allowance absorbs float rounding in the difference of two times.
    for (size_t i = 1; i < builtAt.size(); ++i) EXPECT_GT(builtAt[i] - builtAt[i - 1], 0.12f - 1e-4f);
}

// ---- top rated ----

TEST_F(SpecialGalleryTest, TopRatedRoomsFromTheStandingPlaceNineAheadOneEveryFifteenHundredths) {
    RoomParts roomTemplate = MakeRoomParts("Top Rated Room", {0, -200, 0}, 2, false);
    GameObject* viewer = GameObject::Create("Viewer");
    // Starts 30 units before room 0. Rooms cannot have negative indices, so the first one built
    // from here is room 0.
    viewer->transform()->SetPosition({-30, 1, 0});
    auto* spawner = GameObject::Create("Top Rated")->AddComponent<game::TopRatedSpawner>();
    spawner->topRatedChunkTemplate = game::TopRatedChunk::Attach(*roomTemplate.root, roomTemplate.mounts);
    // The spawner only needs a transform to follow, so a bare object serves in place of the
    // walking player.
    spawner->player = viewer->transform();
    Frames(20);
    EXPECT_EQ(topRatedLoads, 1);  // asked once, on the first frame
    EXPECT_TRUE(topRatedFills.empty());

    hasTopRated = true;
    // Nine rooms at 0.15 seconds apart need about 1.5 seconds, so 3 seconds is enough to show that
    // it stops at nine by itself.
    Frames(150);  // 3 s
    ASSERT_EQ(topRatedFills.size(), 9u);
    for (int32_t i = 0; i < 9; ++i) {
        game::TopRatedChunk* room = spawner->topRatedChunks.Get(i);
        ASSERT_NE(room, nullptr) << i;
        EXPECT_EQ(room->t->position(), (Vector3{10.0f * static_cast<float>(i), 0, 0})) << i;
        EXPECT_EQ(topRatedFills[static_cast<size_t>(i)], room->paintingSpawnLocations) << i;
        EXPECT_TRUE(room->gameObject()->activeInHierarchy());
    }
    EXPECT_TRUE(spawner->topRatedChunks.IsEmpty(9));
    for (size_t i = 1; i < topRatedFillTimes.size(); ++i) {
        const float gap = topRatedFillTimes[i] - topRatedFillTimes[i - 1];
        EXPECT_GT(gap, 0.15f - 1e-4f);
        // A room can only appear on a whole frame, and 0.15 is not a multiple of 0.02, so a gap
        // may run a little over; two frames are allowed.
        EXPECT_LT(gap, 0.15f + 2 * static_cast<float>(DT));
    }

    // Walking on to room 3 adds rooms 9 to 11, the rest stand.
    viewer->transform()->SetPosition({33, 1, 0});
    Frames(50);
    // x = 33 lies in room 3, and the rooms reach eight past the viewer's own: 3 + 8 = 11. That
    // makes twelve fills in all, so the first nine were not filled again.
    EXPECT_EQ(topRatedFills.size(), 12u);
    EXPECT_NE(spawner->topRatedChunks.Get(11), nullptr);
    EXPECT_TRUE(spawner->topRatedChunks.IsEmpty(12));
    // Near the end of the array it stops at the last room it can hold.
    spawner->EnsureChunks(49995);
    Frames(100);
    viewer->transform()->SetPosition({10.0f * 49995, 1, 0});
    Frames(100);
    // Eight past room 49995 would be 50003, so building has to stop at 49999, the last index the
    // array takes.
    EXPECT_NE(spawner->topRatedChunks.Get(49999), nullptr);
    EXPECT_TRUE(spawner->topRatedChunks.IsEmpty(50000));
}

// ---- halls of fame ----

TEST_F(SpecialGalleryTest, TheHallOfFameAsksOnItsFirstFrameWithoutWaitingForTheFeed) {
    RoomParts hall = MakeRoomParts("Hall", {0, 0, 0}, 5);
    auto* manager = hall.root->AddComponent<game::HallOfFameManager>();
    manager->spawnLocations = hall.mounts;
    Frame();
    ASSERT_EQ(hallOfFameCalls.size(), 1u);
    EXPECT_EQ(hallOfFameCalls[0].mounts, hall.mounts);
    EXPECT_FALSE(hallOfFameCalls[0].overrideTheme.has_value());
    Frames(10);
    // The count is unchanged ten frames later: the request is made once and not on each frame.
    EXPECT_EQ(hallOfFameCalls.size(), 1u);
}

TEST_F(SpecialGalleryTest, ThePreviewShowsThisWeeksHallOfFameOnlyFromTheMainGallery) {
    const struct {
        const char* name;
        bool inside;
        std::optional<std::string> week;
        bool fills;
    } cases[] = {
        {"main gallery, theme running", false, "cats", true},
        {"inside a theme gallery", true, "cats", false},
        {"no theme this week", false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The records and flags are shared by the cases, so each round sets them anew before its
        // hall is made; calls from an earlier case would spoil the count.
        hallOfFameCalls.clear();
        themesLoaded = false;
        insideTheme = c.inside;
        thisWeek = c.week;
        RoomParts hall = MakeRoomParts("Preview", {0, 0, 0}, 4);
        auto* preview = hall.root->AddComponent<game::GotWPreviewHallOfFame>();
        preview->spawnLocations = hall.mounts;
        Frames(5);
        EXPECT_TRUE(hallOfFameCalls.empty()) << c.name;  // the theme list is not in yet
        themesLoaded = true;                             // the art feed never initializes here: not needed
        Frames(5);
        ASSERT_EQ(hallOfFameCalls.size(), c.fills ? 1u : 0u) << c.name;
        if (c.fills) {
            // The preview passes this week's theme as the override, whereas the plain hall of fame
            // above passes none.
            EXPECT_EQ(hallOfFameCalls[0].overrideTheme, c.week) << c.name;
            EXPECT_EQ(hallOfFameCalls[0].mounts, hall.mounts) << c.name;
        }
        // The hall is destroyed and a frame is run to carry that out, so this preview cannot add
        // calls to the next case.
        engine::Object::Destroy(hall.root);
        Frame();
    }
}

}  // namespace
