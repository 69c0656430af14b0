// The game-over screen: shown once, the fades in order, and how it ends where the
// program can quit and where it cannot.
#include <gtest/gtest.h>

#include "attractions_fixture.h"
#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "game/attractions/game_over_ui.h"

namespace attractionstest {
namespace {

using engine::Color;

class GameOverTest : public AttractionsFixture {
protected:
    void SetUp() override {
        AttractionsFixture::SetUp();
        quitEnds = engine::Engine::QuitEndsProgram();
    }
    void TearDown() override {
        engine::Engine::SetQuitEndsProgram(quitEnds);
        AttractionsFixture::TearDown();
    }

    game::GameOverUI* Screen() {
        auto* go = engine::GameObject::Create("Game Over");
        go->SetActive(false);
        auto* bg = engine::GameObject::Create("Background", go->transform());
        auto* image = bg->AddComponent<engine::Image>();
        auto* title = engine::GameObject::Create("Title", bg->transform())->AddComponent<engine::TextLabel>();
        bg->SetActive(false);
        auto* screen = go->AddComponent<game::GameOverUI>();
        screen->bgImage = engine::Ref<engine::Image>(image);
        screen->gameOverText = engine::Ref<engine::TextLabel>(title);
        go->SetActive(true);
        game::GameOverUI::WirePlayerServices(*eng);
        return screen;
    }

    bool quitEnds = true;
};

TEST_F(GameOverTest, ShowsOnceFadingToBlackThenTheRedTitleAfterASecond) {
    MakePlayer({0, 0.05f, 0});
    game::GameOverUI* screen = Screen();
    engine::Engine::SetQuitEndsProgram(true);
    Frame();
    player->GameOver();
    player->GameOver();  // a second call while it shows changes nothing
    EXPECT_TRUE(screen->bgImage->gameObject()->activeSelf());
    EXPECT_TRUE(player->HasControl());

    Seconds(game::GameOverUI::FADE_TIME / 2);
    EXPECT_GT(screen->bgImage->color.a, 0.2f);
    EXPECT_LT(screen->bgImage->color.a, 0.8f);
    EXPECT_EQ(screen->gameOverText->color.a, 0);

    Seconds(game::GameOverUI::FADE_TIME / 2);
    EXPECT_EQ(screen->bgImage->color, (Color{0, 0, 0, 1}));
    EXPECT_FALSE(player->HasControl());
    // Still dark while the further second runs.
    Seconds(game::GameOverUI::TITLE_DELAY * 0.8f);
    EXPECT_EQ(screen->gameOverText->color.a, 0);

    Seconds(game::GameOverUI::TITLE_DELAY * 0.2f + game::GameOverUI::TITLE_FADE + 0.1f);
    EXPECT_EQ(screen->gameOverText->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(player->disableRequestScripts.size(), 1u);  // one request, for the one showing
    EXPECT_FALSE(eng->quitRequested());

    Seconds(game::GameOverUI::QUIT_DELAY + 0.1f);
    EXPECT_TRUE(eng->quitRequested());
}

// Where quitting would leave the black screen standing, the run goes on at the entrance.
TEST_F(GameOverTest, WhereTheProgramCannotQuitThePlayerIsBackAtTheEntrance) {
    MakePlayer({0, 0.05f, 0});
    Settle();
    const engine::Vector3 entrance = player->playerStartPos;
    player->t->SetPosition({15, 0.05f, 15});
    game::GameOverUI* screen = Screen();
    engine::Engine::SetQuitEndsProgram(false);
    Frame();
    player->GameOver();
    Seconds(game::GameOverUI::FADE_TIME + game::GameOverUI::TITLE_DELAY + game::GameOverUI::TITLE_FADE +
            game::GameOverUI::QUIT_DELAY + 0.2f);
    EXPECT_FALSE(eng->quitRequested());
    EXPECT_FALSE(screen->bgImage->gameObject()->activeSelf());
    EXPECT_FALSE(screen->IsShowing());
    EXPECT_TRUE(player->HasControl());
    EXPECT_LT(engine::Vector3::Distance(player->t->position(), entrance), 0.5f);

    // And a later game over shows the screen again.
    player->GameOver();
    EXPECT_TRUE(screen->bgImage->gameObject()->activeSelf());
}

}  // namespace
}  // namespace attractionstest
