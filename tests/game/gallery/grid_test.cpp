// The endless gallery's grid: which cell the player is in, which cells get rooms, which
// design and turn each room gets and how far below it starts, the build rate, the grid's
// edge, the music in the special room, and the two room decorators (wall decorations and
// bust pictures). Stepped frame by frame with a manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "game/frame/fake3d_element.h"
#include "game/gallery/bust_randomizer.h"
#include "game/gallery/gallery_chunk.h"
#include "game/gallery/gallery_chunk_array.h"
#include "game/gallery/gallery_spawner.h"
#include "game/gallery/wall_decoration_spawner.h"
#include "game/settings/bgm_manager.h"

using namespace engine;
using game::ChunkIndex;
using game::GalleryChunk;
using game::GalleryChunkArray;
using game::GallerySpawner;

namespace {

std::string Name(ChunkIndex c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

class GridTest : public ::testing::Test {
protected:
    // Time moves only when a test moves it, and random draws start from a fixed seed, so a run can
    // be repeated exactly. The order of the busts is static and would carry over into the next
    // test, so it is reset here and again in TearDown.
    void SetUp() override {
        PlayerPrefs::UseInMemory();
        Random::InitState(11);
        eng = std::make_unique<Engine>();
        clock = &Time::UseClock<ManualClock>();
        game::BustRandomizer::ResetSharedOrder();
    }
    void TearDown() override {
        // The manager's object has to go while the engine still exists, so this comes before
        // eng.reset(). Instance() is null in tests that made no manager.
        if (game::BGMManager* m = game::BGMManager::Instance()) Object::DestroyImmediate(m->gameObject());
        game::BustRandomizer::ResetSharedOrder();
        eng.reset();
    }
    void Step(double dt = 0.05, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock->Advance(dt);
            eng->RunFrame();
        }
    }
    // An inactive room template named `name`.
    static GalleryChunk* Template(const std::string& name) {
        GameObject* go = GameObject::Create(name);
        // Switched off before the component is added, so that the template itself does not wake
        // and start as a room.
        go->SetActive(false);
        auto* chunk = go->AddComponent<GalleryChunk>();
        chunk->t = Ref<Transform>(go->transform());
        return chunk;
    }
    // A spawner with two ordinary designs, the edge design and both special rooms,
    // following a player at `playerPos`.
    GallerySpawner* MakeSpawner(Vector3 playerPos) {
        playerT = GameObject::Create("Player")->transform();
        playerT->SetPosition(playerPos);
        auto* s = GameObject::Create("Gallery Spawner")->AddComponent<GallerySpawner>();
        // The names are how the tests tell which design a room came from, so each kind of template
        // needs a prefix of its own.
        s->galleryChunkTemplates = {Ref<GalleryChunk>(Template("Ordinary A")),
                                    Ref<GalleryChunk>(Template("Ordinary B"))};
        s->threeDoorChunkTemplate = Ref<GalleryChunk>(Template("Three Door"));
        s->specialChunk = Ref<GalleryChunk>(Template("Special"));
        s->parkourChunk = Ref<GalleryChunk>(Template("Parkour"));
        s->player = Ref<Transform>(playerT);
        return s;
    }
    static std::set<std::pair<int, int>> Cells(const GallerySpawner& s) {
        std::set<std::pair<int, int>> out;
        for (const auto& c : s.ChunkList()) out.insert({c->chunkIndex.x, c->chunkIndex.y});
        return out;
    }
    static std::shared_ptr<Sprite> MakeSprite() { return Sprite::Create(Texture2D::Create(2, 2), 100); }

    std::unique_ptr<Engine> eng;
    ManualClock* clock = nullptr;
    Transform* playerT = nullptr;
};

TEST_F(GridTest, PlayerCellRoundsHalfToEvenOnBothAxes) {
    struct Case {
        Vector3 pos;
        ChunkIndex cell;
    } cases[] = {
        {{11, 0, 0}, {0, 0}},   {{33, 0, 0}, {2, 0}},        {{-11, 0, 0}, {0, 0}},
        {{-33, 0, 0}, {-2, 0}}, {{55, 0, 0}, {2, 0}},        {{11.01f, 0, 0}, {1, 0}},
        {{0, 7, 33}, {0, 2}},   {{-230, 3, -77}, {-10, -4}}, {{-21.9f, 0, 10.9f}, {-1, 0}},
    };
    GallerySpawner* s = MakeSpawner({});
    for (const Case& c : cases) {
        playerT->SetPosition(c.pos);
        EXPECT_EQ(s->PlayerPosIndex(), c.cell) << c.pos.x << ", " << c.pos.z << " gave " << Name(s->PlayerPosIndex());
    }
}

TEST_F(GridTest, FromTheStartOnlyTheThreeCellsTowardsTheGalleryAreBuiltOneAtATime) {
    // The neighbours come in a fixed order, +y, -y, +x, -x, and that order decides below which
    // room is built first.
    GallerySpawner::SetOtherIndices({0, 0});
    const auto& n = GallerySpawner::OtherIndices();
    EXPECT_EQ(n[0], (ChunkIndex{0, 1}));
    EXPECT_EQ(n[1], (ChunkIndex{0, -1}));
    EXPECT_EQ(n[2], (ChunkIndex{1, 0}));
    EXPECT_EQ(n[3], (ChunkIndex{-1, 0}));

    GallerySpawner* s = MakeSpawner({});
    std::vector<float> buildTimes;
    for (int frame = 0; frame < 60; ++frame) {
        size_t before = s->ChunkList().size();
        Step(0.05);
        ASSERT_LE(s->ChunkList().size(), before + 1) << "two rooms in one frame";
        if (s->ChunkList().size() > before) buildTimes.push_back(Time::time());
    }
    // (1, 0) is a neighbour as well but lies at x > 0 and is refused, which leaves three of the
    // four. For the same reason the third room built is the fourth neighbour.
    EXPECT_EQ(Cells(*s), (std::set<std::pair<int, int>>{{0, 1}, {0, -1}, {-1, 0}}));
    ASSERT_EQ(buildTimes.size(), 3u);
    for (size_t i = 1; i < buildTimes.size(); ++i)
        EXPECT_GT(buildTimes[i] - buildTimes[i - 1], GallerySpawner::CHUNK_INSTANTIATE_INTERVAL);
    // Built in the visiting order, and the grid finds each.
    EXPECT_EQ(s->ChunkList()[0]->chunkIndex, (ChunkIndex{0, 1}));
    EXPECT_EQ(s->ChunkList()[2]->chunkIndex, (ChunkIndex{-1, 0}));
    for (const auto& c : s->ChunkList()) EXPECT_EQ(s->galleryChunkArray().Get(c->chunkIndex), c.Get());
}

TEST_F(GridTest, RateLimitHoldsEvenWhenAskedEveryFrameForNewCells) {
    GallerySpawner* s = MakeSpawner({22 * 5, 0, 0});  // every neighbour is at x > 0: the loop builds nothing
    Step(0.2);
    s->EnsureChunk({-3, 3});
    ASSERT_EQ(s->ChunkList().size(), 1u);
    s->EnsureChunk({-3, 4});
    EXPECT_EQ(s->ChunkList().size(), 1u) << "a second room in the same frame";
    Step(0.06);
    s->EnsureChunk({-3, 4});
    EXPECT_EQ(s->ChunkList().size(), 1u) << "0.06 s after the last room";
    Step(0.07);
    s->EnsureChunk({-3, 3});
    // A refused request is not queued: 0.13 s after the last room there is still only one. Asking
    // for the occupied cell must not use up the turn either, since the new cell asked for next, in
    // the same frame, gets its room.
    EXPECT_EQ(s->ChunkList().size(), 1u) << "a cell that has its room is not built again";
    s->EnsureChunk({-3, 4});
    EXPECT_EQ(s->ChunkList().size(), 2u);
}

TEST_F(GridTest, EachCellGetsItsDesignTurnAndStartingDepth) {
    // Row y = 0 holds the two special designs, at x = -5 and x = -10; (-5, 1) and (-10, -1) show
    // that one row off already gives an ordinary room. Column x = 0 gets the three-door design,
    // turned by 90 degrees. The parkour room starts far deeper than the others, at -48 against
    // -11.
    struct Case {
        ChunkIndex cell;
        const char* design;  // prefix of the template's name
        float startY;
        bool fixedTurn;
        float turnY;  // degrees, when fixed
    } cases[] = {
        {{-5, 0}, "Parkour", -48, true, 0},     {{-10, 0}, "Special", -11, true, 0},
        {{0, 3}, "Three Door", -11, true, 90},  {{0, -40}, "Three Door", -11, true, 90},
        {{-2, 3}, "Ordinary", -11, false, 0},   {{-5, 1}, "Ordinary", -11, false, 0},
        {{-10, -1}, "Ordinary", -11, false, 0},
    };
    GallerySpawner* s = MakeSpawner({22 * 5, 0, 0});
    for (const Case& c : cases) {
        // Waiting before each request keeps the build limit from refusing it. No frame runs
        // between the request and the checks, so the room is seen at its starting depth, before it
        // begins to rise.
        Step(0.2);
        s->EnsureChunk(c.cell);
        GalleryChunk* room = s->galleryChunkArray().Get(c.cell);
        ASSERT_NE(room, nullptr) << Name(c.cell);
        // rfind from position 0 can match only at the very start, so this is a prefix test, and
        // "Ordinary" accepts either of the two ordinary designs.
        EXPECT_EQ(room->gameObject()->name.rfind(c.design, 0), 0u)
            << Name(c.cell) << " got " << room->gameObject()->name;
        EXPECT_TRUE(room->gameObject()->activeInHierarchy());
        EXPECT_EQ(room->chunkIndex, c.cell);
        Vector3 p = room->t->position();
        EXPECT_FLOAT_EQ(p.y, c.startY) << Name(c.cell);
        EXPECT_FLOAT_EQ(p.x, 22.0f * c.cell.x);
        EXPECT_FLOAT_EQ(p.z, 22.0f * c.cell.y);
        float turn = room->t->localEulerAngles().y;
        if (c.fixedTurn) {
            EXPECT_NEAR(std::fmod(turn + 360.0f, 360.0f), c.turnY, 0.01f) << Name(c.cell);
        } else {
            // The remainder is near 0 for a quarter turn, but rounding can leave an angle such as
            // 89.999, whose remainder lies at the other end. Both ends are accepted for that
            // reason.
            float q = std::fmod(turn + 360.0f, 90.0f);
            EXPECT_TRUE(q < 0.01f || q > 89.99f) << Name(c.cell) << " turned " << turn;
        }
    }
    // Every room rises to the floor in RISE_TIME.
    Step(0.1, 20);
    for (const auto& room : s->ChunkList()) EXPECT_NEAR(room->t->position().y, 0.0f, 1e-4f);
}

TEST_F(GridTest, OrdinaryRoomsUseEveryDesignAndEveryQuarterTurn) {
    std::set<std::string> designs;
    std::set<int> turns;
    for (int i = 0; i < 64; ++i) {
        // Rounding comes before the remainder, so an angle a hair under 360 becomes 360 and then
        // 0, not a fifth value.
        turns.insert(static_cast<int>(std::lround(GallerySpawner::GetLocalRotation({-1 - i, 2}).EulerAngles().y)) %
                     360);
    }
    GallerySpawner* s = MakeSpawner({22 * 5, 0, 0});
    // Row 5 and negative x keep clear of the special cells and the x = 0 column, so only ordinary
    // designs can come up. The names match exactly because the template itself is returned, not a
    // clone.
    for (int i = 0; i < 32; ++i) designs.insert(s->GetChunkTemplate({-1 - i, 5})->gameObject()->name);
    EXPECT_EQ(designs, (std::set<std::string>{"Ordinary A", "Ordinary B"}));
    EXPECT_EQ(turns, (std::set<int>{0, 90, 180, 270}));
}

TEST_F(GridTest, NoCellOutsideTheGridIsEverBuiltOrLookedUpOutOfBounds) {
    // The rows step over each edge: -250 is built and -251 is not, 249 is built and 250 is not.
    // (0, 0) and (1, 0) are refused for another reason, being the start and the side at x > 0. The
    // INT32 limits would expose a range check that overflows.
    struct Case {
        ChunkIndex cell;
        bool built;
    } cases[] = {
        {{0, 0}, false},     {{1, 0}, false},     {{-1, 0}, true},         {{-250, 0}, true},
        {{-251, 0}, false},  {{0, 249}, true},    {{0, 250}, false},       {{-3, -250}, true},
        {{-3, -251}, false}, {{-250, 249}, true}, {{INT32_MIN, 0}, false}, {{-4, INT32_MAX}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(GallerySpawner::ShouldAddChunk(c.cell), c.built) << Name(c.cell);

    GalleryChunkArray grid;
    GalleryChunk* room = Template("Room");
    for (const Case& c : cases) {
        // The expected answer comes from Contains itself, so this checks that Set and Get agree
        // with it: a cell outside is refused and reads back as null.
        bool inside = GalleryChunkArray::Contains(c.cell);
        EXPECT_EQ(grid.Set(c.cell, room), inside) << Name(c.cell);
        EXPECT_EQ(grid.Get(c.cell), inside ? room : nullptr) << Name(c.cell);
    }

    // A player walking along the grid's last row and past its corner: rooms stop at the
    // edge, and the cell of a runaway position is still a cell.
    GallerySpawner* s = MakeSpawner({-22.0f * 249, 0, -22.0f * 249});
    Step(0.2, 10);
    playerT->SetPosition({-22.0f * 250, 0, -22.0f * 250});
    Step(0.2, 10);
    playerT->SetPosition({-22.0f * 252, 0, -22.0f * 250});
    Step(0.2, 10);
    // In C++, converting NaN, an infinity or a float too large for int to an int is undefined, so
    // such positions have to be dealt with before the conversion.
    playerT->SetPosition({-1e30f, 0, std::numeric_limits<float>::quiet_NaN()});
    Step(0.2, 5);
    playerT->SetPosition({std::numeric_limits<float>::infinity(), 0, -1e30f});
    Step(0.2, 5);
    ASSERT_FALSE(s->ChunkList().empty());
    for (const auto& c : s->ChunkList())
        EXPECT_TRUE(GalleryChunkArray::Contains(c->chunkIndex)) << Name(c->chunkIndex) << " was built";
    // (-250, -249) is a neighbour of the first stop, in the last column allowed. (-251, -250) is a
    // neighbour of the corner cell (-250, -250), one step too far.
    EXPECT_TRUE(Cells(*s).count({-250, -249}));
    EXPECT_FALSE(Cells(*s).count({-251, -250}));
}

TEST_F(GridTest, AdjacentRoomIsARandomBuiltNeighbourOrNone) {
    GallerySpawner* s = MakeSpawner({22 * 5, 0, 0});
    EXPECT_EQ(s->GetAdjacentChunk({-3, 0}), nullptr);
    Step(0.2);
    s->EnsureChunk({-3, 1});
    Step(0.2);
    s->EnsureChunk({-4, 0});
    Step(0.2);
    s->EnsureChunk({-6, 6});  // not a neighbour
    std::set<std::pair<int, int>> seen;
    // One draw could show only one neighbour. Forty must bring up both, while (-6, 6), though
    // built, must stay out.
    for (int i = 0; i < 40; ++i) {
        GalleryChunk* c = s->GetAdjacentChunk({-3, 0});
        ASSERT_NE(c, nullptr);
        seen.insert({c->chunkIndex.x, c->chunkIndex.y});
    }
    EXPECT_EQ(seen, (std::set<std::pair<int, int>>{{-3, 1}, {-4, 0}}));
}

TEST_F(GridTest, TheSpecialRoomSilencesTheMusicUntilThePlayerLeaves) {
    eng->AddSystem<AudioSystem>(AudioSystemOptions{AudioSystemOptions::Device::Loopback, 48000});
    std::vector<float> samples(48000, 0.1f);
    game::BGMManager* music =
        game::BGMManager::Create(AudioClip::Create("tone", samples, 1, 48000))->GetComponent<game::BGMManager>();
    // The player starts in cell (-9, 0), beside the special cell (-10, 0), so the music is first
    // heard playing from next door.
    MakeSpawner({-22.0f * 9, 0, 0});
    Step(0.1, 3);
    EXPECT_TRUE(music->isPlaying);
    // -216 over 22 is about -9.8 and 3 over 22 about 0.1, so a place off the room's centre still
    // counts as cell (-10, 0).
    playerT->SetPosition({-22.0f * 10 + 4, 0, 3});
    Step(0.1, 3);
    EXPECT_FALSE(music->isPlaying) << "in the special room";
    playerT->SetPosition({-22.0f * 11, 0, 0});
    Step(0.1, 3);
    EXPECT_TRUE(music->isPlaying) << "after leaving it";
}

TEST_F(GridTest, ARoomHandsItsSpawnPointsToTheHazardsWhenItStarts) {
    std::vector<std::pair<std::string, size_t>> calls;
    // The hooks are static and hold calls by reference, so they are cleared further down; left in
    // place, they would outlive the vector they write to.
    GalleryChunk::ghostSpawner = [&](GalleryChunk&, const std::vector<Ref<Transform>>& p) {
        calls.push_back({"ghost", p.size()});
    };
    GalleryChunk::guardSpawner = [&](GalleryChunk&, const std::vector<Ref<Transform>>& p) {
        calls.push_back({"guard", p.size()});
    };
    GalleryChunk* t = Template("Room");
    t->ghostSpawnLocations = {Ref<Transform>(GameObject::Create("g", t->transform())->transform())};
    t->guardSpawnLocations = {Ref<Transform>(GameObject::Create("a", t->transform())->transform()),
                              Ref<Transform>(GameObject::Create("b", t->transform())->transform())};
    Step();
    EXPECT_TRUE(calls.empty()) << "a template never starts";
    GalleryChunk* room = Object::Instantiate(*t);
    room->gameObject()->SetActive(true);
    Step(0.05, 3);
    GalleryChunk::ghostSpawner = nullptr;
    GalleryChunk::guardSpawner = nullptr;
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, size_t>>{{"ghost", 1}, {"guard", 2}}));
}

// ---- decorators ----

class DecorationTest : public GridTest {
protected:
    // An inactive spawner, set up, then switched on (as a room clone wakes).
    game::WallDecorationSpawner* Spawn(int count, Vector2 area, float minDistance,
                                       std::vector<std::shared_ptr<Sprite>> sprites) {
        GameObject* go = GameObject::Create("Wall");
        // The fields have to be set before the spawner wakes, because it decorates during
        // SetActive(true): the tests read its children right after this call, with no frame run.
        go->SetActive(false);
        auto* d = go->AddComponent<game::WallDecorationSpawner>();
        d->decorationCount = count;
        d->spawnDimensions = area;
        d->minDistanceBetweenDecorations = minDistance;
        d->decorationSprites = std::move(sprites);
        go->SetActive(true);
        return d;
    }
    // Child i is "Decoration i", so the result is the sequence in which the pictures were chosen.
    static std::vector<std::shared_ptr<Sprite>> Shown(const game::WallDecorationSpawner& d) {
        std::vector<std::shared_ptr<Sprite>> out;
        for (Transform* c : d.transform()->Children())
            out.push_back(c->gameObject()->GetComponent<SpriteRenderer>()->sprite);
        return out;
    }
};

TEST_F(DecorationTest, EveryDecorationIsPlacedInsideTheAreaEvenWhenTheDistanceCannotBeKept) {
    // In the first row the distance cannot be met: the area's diagonal is about 0.28 and 5 is
    // asked for, yet all four decorations must be placed. A count of 0 must leave the spawner
    // without children.
    struct Case {
        int count;
        Vector2 area;
        float minDistance;
        bool distanceKept;
    } cases[] = {{4, {0.2f, 0.2f}, 5.0f, false}, {6, {8, 3}, 0.5f, true}, {0, {4, 4}, 1.0f, true}};
    auto sprites = std::vector<std::shared_ptr<Sprite>>{MakeSprite(), MakeSprite()};
    for (const Case& c : cases) {
        game::WallDecorationSpawner* d = Spawn(c.count, c.area, c.minDistance, sprites);
        const auto& children = d->transform()->Children();
        ASSERT_EQ(children.size(), static_cast<size_t>(c.count));
        for (int i = 0; i < c.count; ++i) {
            Transform* ch = children[static_cast<size_t>(i)];
            EXPECT_EQ(ch->gameObject()->name, "Decoration " + std::to_string(i));
            Vector3 p = ch->localPosition();
            EXPECT_LE(std::fabs(p.x), c.area.x * 0.5f + 1e-5f);
            EXPECT_LE(std::fabs(p.y), c.area.y * 0.5f + 1e-5f);
            EXPECT_FLOAT_EQ(p.z, 0.0f);
            EXPECT_NE(ch->gameObject()->GetComponent<SpriteRenderer>(), nullptr);
        }
        if (c.distanceKept) {
            const auto& used = d->usedPositions();
            for (size_t i = 0; i < used.size(); ++i)
                for (size_t j = i + 1; j < used.size(); ++j)
                    EXPECT_GE((used[i] - used[j]).SqrMagnitude(), c.minDistance * c.minDistance);
        }
    }
}

TEST_F(DecorationTest, SpritesStartAtTheSecondThenRunThroughFreshShuffles) {
    std::vector<std::shared_ptr<Sprite>> sprites{MakeSprite(), MakeSprite(), MakeSprite()};
    // Nine decorations over three sprites split as 2 + 3 + 3 + 1: two from the list as given,
    // starting at index 1, then whole passes from 2 and from 5. The ninth is left unchecked, as
    // its pass is not complete.
    auto shown = Shown(*Spawn(9, {10, 10}, 0.1f, sprites));
    ASSERT_EQ(shown.size(), 9u);
    EXPECT_EQ(shown[0], sprites[1]);
    EXPECT_EQ(shown[1], sprites[2]);
    // Then whole passes of a shuffle: each of the next two triples holds every sprite once.
    for (size_t pass : {2u, 5u}) {
        std::set<Sprite*> seen;
        for (size_t i = pass; i < pass + 3; ++i) seen.insert(shown[i].get());
        EXPECT_EQ(seen.size(), 3u) << "pass from " << pass;
    }
    // One sprite: every decoration shows it; none: nothing is made.
    auto single = Shown(*Spawn(3, {4, 4}, 0.1f, {sprites[0]}));
    EXPECT_EQ(single, (std::vector<std::shared_ptr<Sprite>>(3, sprites[0])));
    EXPECT_TRUE(Shown(*Spawn(3, {4, 4}, 0.1f, {})).empty());
}

TEST_F(DecorationTest, BustsCycleThroughOneSharedOrderWithoutRepeats) {
    std::vector<std::shared_ptr<Sprite>> pictures{MakeSprite(), MakeSprite(), MakeSprite(), MakeSprite()};
    auto makeBust = [&](int i) {
        GameObject* go = GameObject::Create("Bust " + std::to_string(i));
        // This sprite is not among the pictures, so finding a shared picture later proves that the
        // randomizer replaced it.
        go->AddComponent<SpriteRenderer>()->sprite = MakeSprite();
        auto* element = go->AddComponent<game::Fake3dElement>();
        auto* r = go->AddComponent<game::BustRandomizer>();
        r->bust = Ref<game::Fake3dElement>(element);
        r->bustSprites = pictures;  // every bust carries the same list, in editor order
        return element;
    };
    std::vector<game::Fake3dElement*> busts;
    for (int i = 0; i < 8; ++i) {
        busts.push_back(makeBust(i));
        // A frame after each bust lets it take its picture before the next one exists, which ties
        // bust i to place i of the order.
        Step();
    }
    ASSERT_TRUE(game::BustRandomizer::randomizedSprites().has_value());
    const auto& order = *game::BustRandomizer::randomizedSprites();
    std::set<Sprite*> firstFour;
    for (size_t i = 0; i < busts.size(); ++i) {
        Sprite* a = busts[i]->sr1->sprite.get();
        EXPECT_EQ(a, busts[i]->sr2->sprite.get()) << "both faces show one picture";
        EXPECT_EQ(a, order[i % order.size()].get()) << "bust " << i;
        if (i < 4) firstFour.insert(a);
        EXPECT_EQ(busts[i]->GetComponent<game::BustRandomizer>(), nullptr) << "the randomizer removes itself";
    }
    EXPECT_EQ(firstFour.size(), 4u);
    // Eight busts go round the four pictures twice, which brings the shared index back to 0.
    EXPECT_EQ(game::BustRandomizer::randSpriteIndex(), 0u);
}

}  // namespace
