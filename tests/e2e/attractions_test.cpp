// The paint gun and grenades in the running game, headless, with no server to talk to:
// in "MainScene" the Gun binding takes the gun out, a click paints the wall ahead, the
// grenade binding throws a grenade that bursts into splats, and after a change to
// "TopRatedScene" the new player carries its own gun and every earlier splat is hidden.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input_event.h"
#include "game/attractions/grenade.h"
#include "game/attractions/paint_gun.h"
#include "game/attractions/splat_manager.h"
#include "game/frame/scenes.h"
#include "game/player/player.h"
#include "headless_game.h"
#include "server/embedded_server.h"

namespace {

namespace fs = std::filesystem;
using engine::InputEvent;
using engine::Key;

TEST(AttractionsE2E, TheGunPaintsTheHallGrenadesBurstAndANewSceneStartsClean) {
    const fs::path dir = fs::temp_directory_path() / ("overpaint-attractions-" + std::to_string(::getpid()));
    std::string url;
    {
        // A port nothing listens on: a server that was started and stopped.
        server::EmbeddedServer gone(dir.string(), 0);
        ASSERT_TRUE(gone.Start());
        url = gone.BaseUrl();
    }
    game::SplatManager::ForgetAll();
    {
        e2e::HeadlessGame game(url);
        ASSERT_TRUE(game.ok);
        engine::SceneManager::LoadScene(game::ScenesExtensions::MAIN_SCENE_NAME);
        ASSERT_TRUE(game.RunUntil([] { return game::PaintGun::instance && game::Player::instance; }, 600));
        for (int i = 0; i < 60; ++i) game.Frame();
        game::PaintGun* gun = game::PaintGun::instance.Get();
        EXPECT_FALSE(gun->PaintGunEquipped());
        game.Press(Key::G);
        ASSERT_TRUE(game.RunUntil([&] { return gun->rectT->anchoredPosition == game::PaintGun::EQUIPPED_POS; }, 300));
        const int before = game::SplatManager::splatPoolIndex();
        game.Frame({InputEvent::MouseDown(engine::MouseButton::Left)});
        game.Frame({InputEvent::MouseUp(engine::MouseButton::Left)});
        EXPECT_EQ(game::SplatManager::splatPoolIndex(), before + 1) << "the hall's far wall takes the shot";

        game.Press(Key::V);
        ASSERT_FALSE(engine::FindObjectsOfType<game::Grenade>().empty()) << "no grenade thrown";
        ASSERT_TRUE(game.RunUntil([] { return game::SplatManager::splatPoolIndex() > 50; }, 600))
            << "the burst painted " << game::SplatManager::splatPoolIndex();
        EXPECT_GT(game::SplatManager::ActiveCount(), 50);

        const engine::Ref<game::PaintGun> oldGun(gun);
        engine::SceneManager::LoadScene(game::ScenesExtensions::TOP_RATED_SCENE_NAME);
        ASSERT_TRUE(game.RunUntil([&] { return !oldGun && game::PaintGun::instance; }, 600));
        game.Frame();
        EXPECT_EQ(game::SplatManager::ActiveCount(), 0) << "earlier splats are hidden for the new scene's player";
        EXPECT_FALSE(game::PaintGun::instance->PaintGunEquipped()) << "the new gun starts put away";
    }
    game::SplatManager::ForgetAll();
    fs::remove_all(dir);
}

}  // namespace
