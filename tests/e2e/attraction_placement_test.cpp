// Where the attractions stand in the running game, headless, with no server to talk to:
// the two horses in the entrance hall, the parkour tower in its gallery cell with the exit
// room on its top, the special room's horses in theirs, and the light diamonds that come
// once the gallery has grown, each in a gallery room away from the entrance. The gallery
// grows around the player, so the test moves the player west a room at a time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "game/attractions/light_diamond.h"
#include "game/attractions/normal_horse.h"
#include "game/attractions/parkour_sprial_system.h"
#include "game/attractions/spider_horse.h"
#include "game/attractions/the_exit_manager.h"
#include "game/frame/scenes.h"
#include "game/player/player.h"
#include "game/scenes/rooms/room_kit.h"
#include "headless_game.h"
#include "server/embedded_server.h"

namespace {

namespace fs = std::filesystem;
using engine::Vector3;
using game::RoomKit;

// The middle of gallery cell (i, 0), west of the entrance for negative i.
Vector3 Cell(int i) { return {RoomKit::CELL * static_cast<float>(i), 0, 0}; }

bool InCell(Vector3 p, Vector3 cell) {
    return std::abs(p.x - cell.x) < RoomKit::HALF_CELL && std::abs(p.z - cell.z) < RoomKit::HALF_CELL;
}

std::string Str(Vector3 p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

// Active objects of type T standing in `cell`, on or a little over its floor.
template <class T>
std::vector<T*> StandingIn(Vector3 cell) {
    std::vector<T*> out;
    for (T* t : engine::FindObjectsOfType<T>())
        if (t->gameObject()->activeInHierarchy() && InCell(t->transform()->position(), cell) &&
            std::abs(t->transform()->position().y) < 1.5f)
            out.push_back(t);
    return out;
}

// Stands the player in cells (-from, 0) to (-to, 0) in turn, a couple of seconds in each.
void WalkWest(e2e::HeadlessGame& game, game::Player& player, int from, int to) {
    for (int room = from; room <= to; ++room) {
        player.t->SetPosition(Cell(-room) + Vector3{0, 0.05f, 0});
        for (int i = 0; i < 120; ++i) game.Frame();
    }
}

TEST(AttractionPlacementE2E, HorsesParkourExitRoomAndDiamondsStandWhereTheMuseumPutsThem) {
    const fs::path dir = fs::temp_directory_path() / ("overpaint-placement-" + std::to_string(::getpid()));
    std::string url;
    {
        // A port nothing listens on: a server that was started and stopped.
        server::EmbeddedServer gone(dir.string(), 0);
        ASSERT_TRUE(gone.Start());
        url = gone.BaseUrl();
    }
    {
        e2e::HeadlessGame game(url);
        ASSERT_TRUE(game.ok);
        engine::SceneManager::LoadScene(game::ScenesExtensions::MAIN_SCENE_NAME);
        ASSERT_TRUE(game.RunUntil([] { return game::Player::instance.Get() != nullptr; }, 600));
        for (int i = 0; i < 180; ++i) game.Frame();
        game::Player* player = game::Player::instance.Get();

        // A horse of each kind in the entrance hall, still on its floor after settling.
        EXPECT_FALSE(StandingIn<game::NormalHorse>(Cell(0)).empty()) << "no horse in the entrance hall";
        EXPECT_FALSE(StandingIn<game::SpiderHorse>(Cell(0)).empty()) << "no spider horse in the entrance hall";

        // To the parkour room: its tower, with the exit room on the top. The gallery grows
        // from the rooms it has, so the player walks there a room at a time; a new room
        // rises into its cell before its parts wake.
        auto towerIn = [](Vector3 cell) -> game::ParkourSprialSystem* {
            for (game::ParkourSprialSystem* p : engine::FindObjectsOfType<game::ParkourSprialSystem>())
                if (p->gameObject()->activeInHierarchy() && p->parentT && InCell(p->parentT->position(), cell) &&
                    std::abs(p->parentT->position().y) < 1.5f)
                    return p;
            return nullptr;
        };
        WalkWest(game, *player, 1, 5);
        ASSERT_TRUE(game.RunUntil([&] { return towerIn(Cell(-5)) != nullptr; }, 1800))
            << "no parkour tower in cell (-5, 0)";
        const Vector3 base = towerIn(Cell(-5))->parentT->position();
        bool exitOnTop = false;
        for (game::TheExitManager* exit : engine::FindObjectsOfType<game::TheExitManager>()) {
            const Vector3 e = exit->transform()->position();
            exitOnTop = exitOnTop || (exit->gameObject()->activeInHierarchy() && InCell(e, Cell(-5)) &&
                                      e.y > base.y + game::ParkourSprialSystem::CUBE_TOTAL_HEIGHT - 1);
        }
        EXPECT_TRUE(exitOnTop) << "no exit room on the parkour tower at " << Str(base);

        // On to the special room and its two horses.
        WalkWest(game, *player, 6, 10);
        EXPECT_TRUE(game.RunUntil(
            [] {
                return !StandingIn<game::NormalHorse>(Cell(-10)).empty() &&
                       !StandingIn<game::SpiderHorse>(Cell(-10)).empty();
            },
            1800))
            << "the special room lacks a horse of either kind";

        // The gallery has grown past the size that brings light diamonds: back east, with
        // the newest rooms well out of reach, they come high in rooms away from the entrance.
        player->t->SetPosition(Cell(-4) + Vector3{0, 0.05f, 0});
        auto diamonds = [] {
            std::vector<game::LightDiamond*> out;
            for (game::LightDiamond* d : engine::FindObjectsOfType<game::LightDiamond>())
                if (d->gameObject()->activeInHierarchy()) out.push_back(d);
            return out;
        };
        ASSERT_TRUE(game.RunUntil([&] { return !diamonds().empty(); }, 60 * 60)) << "no light diamond came";
        for (game::LightDiamond* d : diamonds()) {
            const Vector3 p = d->transform()->position();
            EXPECT_FALSE(InCell(p, Cell(0))) << "a light diamond in the entrance hall at " << Str(p);
            EXPECT_GT(p.y, 1) << "a light diamond on the floor at " << Str(p);
        }
    }
    fs::remove_all(dir);
}

}  // namespace
