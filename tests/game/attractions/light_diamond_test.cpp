// Light diamonds: which room a spawn takes, the room-count, pace and facing rules of the
// spawner, the drift between rooms and its end, one attack per diamond, the first attack's
// game over 6.5 s after the shot (and none for a later one), and the shimmer sounds that
// drop out when their diamonds go.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "attractions_fixture.h"

#include "engine/core/scene_manager.h"
#include "game/attractions/light_diamond_spawner.h"
#include "game/frame/bob_up_and_down.h"
#include "game/gallery/gallery_spawner.h"
#include "game/settings/bgm_manager.h"

using namespace engine;
using game::GalleryChunk;
using game::LightDiamond;
using game::LightDiamondSpawner;
using game::MiniDiamond;

namespace {

// Tests light diamonds in scenes built by hand: a player at the origin, rooms out along negative
// x, and diamonds cloned from switched-off templates. The spawner tests run from the gallery's
// room list, through the choice of a room, to a diamond drifting from cell to cell. The attack
// tests start at OnGunHit and follow the small diamonds, their shimmer sounds and the game over,
// which a callback records instead of showing. Whether an attack is the run's first is static
// state shared by the diamonds, so the order of hits within a test matters.
class LightDiamondTest : public attractionstest::AttractionsFixture {
protected:
    void SetUp() override {
        AttractionsFixture::SetUp();
        MakePlayer({0, 0.05f, 0});
        Settle();
        // Each call adds one entry, so the list's size tells how often the run was ended and its
        // values tell when.
        game::PlayerServices::Of(*eng).showGameOver = [this](game::Player&, auto) {
            gameOverTimes.push_back(Time::time());
        };
    }
    static GalleryChunk* Room(Vector3 pos, game::ChunkIndex cell = {}) {
        GameObject* go = GameObject::Create("Room");
        go->transform()->SetPosition(pos);
        auto* c = go->AddComponent<GalleryChunk>();
        c->t = Ref<Transform>(go->transform());
        c->chunkIndex = cell;
        return c;
    }
    // A gallery of `rooms` rooms on the cells left of the entrance, built as the
    // gallery builds them (one per interval), its own growth switched off.
    game::GallerySpawner* Gallery(int rooms) {
        auto* s = GameObject::Create("Gallery")->AddComponent<game::GallerySpawner>();
        GameObject* tpl = GameObject::Create("Room Template");
        tpl->SetActive(false);
        auto* chunk = tpl->AddComponent<GalleryChunk>();
        chunk->t = Ref<Transform>(tpl->transform());
        s->galleryChunkTemplates = {Ref<GalleryChunk>(chunk)};
        s->threeDoorChunkTemplate = Ref<GalleryChunk>(chunk);
        s->specialChunk = Ref<GalleryChunk>(chunk);
        s->parkourChunk = Ref<GalleryChunk>(chunk);
        s->player = player->t;
        // Switched off before the first frame runs below, so the gallery holds exactly the rooms
        // that the loop asks for.
        s->SetEnabled(false);
        for (int i = 0; i < rooms; ++i) {
            Frames(7);
            // Fills columns of five, moving one column further left after each: i = 0 gives (-1,
            // -2), i = 4 gives (-1, 2) and i = 5 gives (-2, -2). Consecutive rooms in a column are
            // therefore neighbours, which the drift test relies on.
            s->EnsureChunk({-1 - i / 5, i % 5 - 2});
        }
        Frames(80);  // risen
        return s;
    }
    // An inactive diamond template with a small-diamond template of its own.
    static LightDiamond* DiamondTemplate() {
        GameObject* go = GameObject::Create("Diamond");
        // Switched off before the components go on, so the template itself never bobs, drifts or
        // attacks; only activated clones take part.
        go->SetActive(false);
        go->tag = "Shootable";
        auto* bob = go->AddComponent<game::BobUpAndDown>();
        auto* d = go->AddComponent<LightDiamond>();
        d->t = Ref<Transform>(go->transform());
        d->bobUAD = Ref<game::BobUpAndDown>(bob);
        d->moveDuration = 2;
        d->shimmerClip = playertest::Clip();
        GameObject* mini = GameObject::Create("Mini");
        mini->SetActive(false);
        d->miniDiamondTemplate = Ref<MiniDiamond>(mini->AddComponent<MiniDiamond>());
        return d;
    }
    // Each call builds a fresh template and clones it at the given place. The clone is switched on
    // explicitly because its template is inactive.
    static LightDiamond* Diamond(Vector3 pos) {
        LightDiamond* d =
            Object::Instantiate(*DiamondTemplate(), pos, Quaternion::Identity(), static_cast<Transform*>(nullptr));
        d->gameObject()->SetActive(true);
        return d;
    }
    // The exact totals in the attack test hold only if this search passes over inactive objects,
    // since every DiamondTemplate call leaves a switched-off "Mini" in the scene.
    static size_t Minis() { return FindObjectsOfType<MiniDiamond>().size(); }
    LightDiamondSpawner* Spawner(game::GallerySpawner* gallery) {
        auto* s = GameObject::Create("Diamond Spawner")->AddComponent<LightDiamondSpawner>();
        s->lightDiamond = Ref<LightDiamond>(DiamondTemplate());
        s->fastLightDiamond = Ref<LightDiamond>(DiamondTemplate());
        s->gallerySpawner = Ref<game::GallerySpawner>(gallery);
        return s;
    }
    void Face(float yaw) {
        player->t->SetRotation(Quaternion::Euler(0, yaw, 0));
        fpc->ResetCameraRotation();
    }
    std::vector<float> gameOverTimes;
};

TEST_F(LightDiamondTest, TheNewestRoomStrictlyBetween100And200UnitsIsChosen) {
    struct Case {
        std::vector<float> distances;  // along x, oldest first
        int chosen;                    // index, or -1 for none
    };
    const Case cases[] = {
        {{150, 120, 50}, 1},  // the newest (50) is too near; the next newest fits
        {{100, 200}, -1},     // both limits are exclusive
        {{100.5f, 199.5f}, 1}, {{99, 201, 250}, -1}, {{}, -1},
    };
    // Rooms from earlier cases stay in the scene, but ChooseRoom is handed only the current list.
    // With {100.5, 199.5} both rooms fit and index 1 wins because it is newer; with {99, 201, 250}
    // each room misses a limit.
    for (const Case& c : cases) {
        std::vector<Ref<GalleryChunk>> rooms;
        for (float d : c.distances) rooms.emplace_back(Room({-d, 0, 0}));
        GalleryChunk* got = LightDiamondSpawner::ChooseRoom(rooms, {0, 0, 0});
        EXPECT_EQ(got, c.chosen < 0 ? nullptr : rooms[static_cast<size_t>(c.chosen)].Get()) << c.distances.size();
    }
}

TEST_F(LightDiamondTest, NoDiamondWhileTheGalleryHas25RoomsOrFewer) {
    game::GallerySpawner* gallery = Gallery(25);
    Face(90);  // looking away from the rooms
    LightDiamondSpawner* spawner = Spawner(gallery);
    // Runs 1500 frames in all and checks the rule every 50, so a spawn that was merely delayed by
    // the waiting time would still be caught.
    for (int i = 0; i < 30; ++i) {
        Frames(50);
        ASSERT_FALSE(spawner->SpawnAllowed());
    }
    EXPECT_TRUE(spawner->currentDiamonds.empty());
}

TEST_F(LightDiamondTest, ASpawnInViewIsSkippedAndTheNextAttemptWaitsNineSeconds) {
    game::GallerySpawner* gallery = Gallery(30);
    ASSERT_GT(gallery->ChunkList().size(), LightDiamondSpawner::MIN_CHUNK_COUNT);
    Face(-90);  // towards -x: the gallery's rooms
    LightDiamondSpawner* spawner = Spawner(gallery);
    // Sets the last spawn back past the minimum wait, so the very next frame makes an attempt and
    // the view is the only thing left to stop it.
    spawner->lastSpawnTime = Time::time() - LightDiamondSpawner::MIN_SPAWN_TIME - 1;
    Frame();
    EXPECT_TRUE(spawner->currentDiamonds.empty()) << "spawned in view";
    // The skipped attempt still stamps the time. Without that stamp the spawner would try again on
    // the next frame, and a diamond would appear as soon as the player looked away.
    const float attempted = spawner->lastSpawnTime;
    EXPECT_NEAR(attempted, Time::time(), 1e-4f);
    Face(90);
    // Stops five frames short of the wait; the ten frames after it then cross the limit, which
    // pins the retry to a window of about ten frames.
    Frames(static_cast<int>(LightDiamondSpawner::MIN_SPAWN_TIME / DT) - 5);
    EXPECT_TRUE(spawner->currentDiamonds.empty()) << "tried again within nine seconds";
    Frames(10);
    ASSERT_EQ(spawner->currentDiamonds.size(), 1u);
    LightDiamond* d = spawner->currentDiamonds[0].Get();
    EXPECT_NEAR(d->transform()->position().y, LightDiamondSpawner::SPAWN_HEIGHT, 0.5f);
    // Compares squares, so the ten percent of slack on each limit is only about five percent of
    // distance (the root of 0.9 is 0.95). The slack is needed because this measures from the
    // player to the diamond, height included, after it may have begun to drift.
    const float sqr = (d->transform()->position() - player->t->position()).SqrMagnitude();
    EXPECT_GT(sqr, LightDiamondSpawner::MIN_SPAWN_SQR_DIST * 0.9f);
    EXPECT_LT(sqr, LightDiamondSpawner::MAX_SPAWN_SQR_DIST * 1.1f);
    EXPECT_TRUE(d->drifting());
}

TEST_F(LightDiamondTest, ADriftMovesAcrossToANeighbourKeepingHeightAndEndsWhereNoneIsLeft) {
    game::GallerySpawner* gallery = Gallery(2);  // cells (-1, -2) and (-1, -1)
    GalleryChunk* first = gallery->ChunkList()[0].Get();
    GalleryChunk* second = gallery->ChunkList()[1].Get();
    LightDiamond* d = Diamond(first->transform()->position() + Vector3{0, 5.5f, 0});
    // Bobbing would change the height, which is held to 1e-4 below.
    d->bobUAD->SetEnabled(false);
    d->Setup(first, gallery);
    // One frame more than a single drift takes. With just two rooms the second is the only
    // possible goal, so the end position is certain.
    Frames(static_cast<int>(d->moveDuration / DT) + 1);
    const Vector3 p = d->transform()->position();
    EXPECT_NEAR(p.x, second->transform()->position().x, 1e-3f);
    EXPECT_NEAR(p.z, second->transform()->position().z, 1e-3f);
    EXPECT_NEAR(p.y, 5.5f, 1e-4f);
    // Back and forth between the two, for as long as the rooms stand.
    EXPECT_TRUE(d->drifting());

    LightDiamond* alone = Diamond({-500, 5.5f, 0});
    // This room is not in the gallery's list and its cell (-30, 0) is far from the two that are,
    // so the search for a neighbour finds nothing.
    alone->Setup(Room({-500, 0, 0}, {-30, 0}), gallery);
    Frame();
    EXPECT_FALSE(alone->drifting()) << "a room with no neighbour ends the drift";
}

TEST_F(LightDiamondTest, TheFirstAttackEndsTheRunAfterSixAndAHalfSecondsALaterOneDoesNot) {
    LightDiamond* first = Diamond({0, 5, 20});
    LightDiamond* second = Diamond({5, 5, 20});
    GameObject* music = game::BGMManager::Create(playertest::Clip());
    (void)music;
    first->OnGunHit();
    const float shot = Time::time();
    EXPECT_FALSE(first->bobUAD->enabled());
    first->OnGunHit();  // a second shot at the same diamond starts nothing
    // As many frames as there are small diamonds, which is enough for the whole burst even at one
    // a frame.
    Frames(LightDiamond::MINI_DIAMOND_COUNT);
    EXPECT_EQ(Minis(), static_cast<size_t>(LightDiamond::MINI_DIAMOND_COUNT));
    EXPECT_EQ(MiniDiamond::ShimmerSources().size(), static_cast<size_t>(LightDiamond::SHIMMERING_MINI_DIAMONDS));
    // Gives a wrongly started second attack time to show up as extra small diamonds.
    Frames(20);
    EXPECT_EQ(Minis(), static_cast<size_t>(LightDiamond::MINI_DIAMOND_COUNT)) << "a second attack started";
    while (Time::time() - shot < LightDiamond::GAME_OVER_DELAY + 1) Frame();
    ASSERT_EQ(gameOverTimes.size(), 1u);
    // The game over can only fall on a frame, so it may come up to two frames after the exact
    // delay.
    EXPECT_NEAR(gameOverTimes[0] - shot, LightDiamond::GAME_OVER_DELAY, 2 * DT + 1e-4f);
    EXPECT_TRUE(first->gameObject()->activeSelf()) << "the large diamond stays";

    EXPECT_FALSE(LightDiamond::firstAttack);
    second->OnGunHit();
    // The extra 400 frames last longer than the game-over delay (8 s at 0.02 s a frame against 6.5
    // s), so a second game over would have been recorded by now.
    Frames(LightDiamond::MINI_DIAMOND_COUNT + 400);
    // The first burst's small diamonds are still there, hence twice the count.
    EXPECT_EQ(Minis(), 2u * LightDiamond::MINI_DIAMOND_COUNT);
    EXPECT_EQ(gameOverTimes.size(), 1u) << "only the run's first attack ends it";
    EXPECT_EQ(MiniDiamond::ShimmerSources().size(), static_cast<size_t>(LightDiamond::SHIMMERING_MINI_DIAMONDS))
        << "a later attack shimmers not";
}

TEST_F(LightDiamondTest, SmallDiamondsCloseInOnTheViewAndStayWithIt) {
    LightDiamond* d = Diamond({0, 5, 30});
    d->OnGunHit();
    // The last small diamond may start a whole burst later than the first, so the wait covers the
    // burst, then both stages of its flight, then a few spare frames.
    Frames(LightDiamond::MINI_DIAMOND_COUNT +
           static_cast<int>((MiniDiamond::MOVE_TIME + MiniDiamond::CLOSE_IN_TIME) / DT) + 5);
    const Vector3 eye = player->mainCameraTransform->position();
    for (MiniDiamond* m : FindObjectsOfType<MiniDiamond>()) {
        // The burst closes in to its radius times END_SCALE around the eye, so no small diamond
        // may be further away than that.
        const float d2 = (m->transform()->position() - eye).Magnitude();
        ASSERT_LE(d2, LightDiamond::BURST_RADIUS * MiniDiamond::END_SCALE + 1e-3f);
    }
    // Moves the player at once by three units; the limit is then checked against the new eye
    // position, which fails if the small diamonds stay around the old one.
    player->t->SetPosition(player->t->position() + Vector3{3, 0, 0});
    Frames(2);
    const Vector3 moved = player->mainCameraTransform->position();
    for (MiniDiamond* m : FindObjectsOfType<MiniDiamond>())
        ASSERT_LE((m->transform()->position() - moved).Magnitude(),
                  LightDiamond::BURST_RADIUS * MiniDiamond::END_SCALE + 1e-3f);
}

TEST_F(LightDiamondTest, ShimmerSoundsThatWentWithTheirSceneDropOutOfTheFade) {
    LightDiamond* d = Diamond({0, 5, 20});
    d->OnGunHit();
    Frames(10);
    std::vector<AudioSource*> sources = MiniDiamond::ShimmerSources();
    ASSERT_EQ(sources.size(), static_cast<size_t>(LightDiamond::SHIMMERING_MINI_DIAMONDS));
    // The first listed sound goes (its diamond destroyed); the rest keep their own volume.
    sources[1]->volume = 0.8f;
    // From here sources[0] points to a destroyed sound, so the old list is not used again and the
    // loop below asks for a new one.
    Object::DestroyImmediate(sources[0]->gameObject());
    Frame();
    // 25 frames are half of this one-second fade, so 0.8 should have dropped to 0.4. A fade that
    // matched start volumes to sounds by their old positions would give the wrong figure now that
    // the first is gone.
    MiniDiamond::FadeOutShimmerSources(1.0f);
    Frames(25);
    for (AudioSource* s : MiniDiamond::ShimmerSources()) EXPECT_NEAR(s->volume, 0.8f * 0.5f, 0.05f);
    // A new scene takes every small diamond with it: nothing is left to fade.
    SceneManager::RegisterScene("Elsewhere", [](Scene) {});
    SceneManager::LoadScene("Elsewhere");
    Frames(2);
    EXPECT_TRUE(MiniDiamond::ShimmerSources().empty());
    MiniDiamond::FadeOutShimmerSources(1.0f);
    // Runs past the end of a one-second fade. Nothing is asserted afterwards: the test passes if
    // fading an empty list gets through these frames.
    Frames(60);
}

}  // namespace
