// The game-over screen's fades and its ending.
#include "game/attractions/game_over_ui.h"

#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "game/frame/anim_routines.h"
#include "game/player/player.h"
#include "game/player/player_services.h"
#include "game/settings/settings_ui.h"

namespace game {

using namespace engine;

// Runs the game-over sequence from the player's call to its end. The callback set by
// WirePlayerServices finds the current screen through `instance` and calls Show, which starts
// ShowRoutine; that fades, waits, and then exits or calls BackToEntrance. Between Show and
// BackToEntrance `shown` stays set, and further calls to Show return at once without running their
// callback.
void GameOverUI::RemapRefs(const RefRemap& remap) {
    Component::RemapRefs(remap);
    remap(bgImage);
    remap(gameOverText);
}

void GameOverUI::Awake() { instance = Ref<GameOverUI>(this); }

void GameOverUI::OnDestroy() {
    // Another screen may have taken over `instance` by now; its entry must stay.
    if (instance.Get() == this) instance.Reset();
}

void GameOverUI::Show(std::function<void()> onFadeComplete) {
    if (runtime.shown) return;
    runtime.shown = true;
    if (gameOverText) gameOverText->color = Color{0, 0, 0, 0};
    if (bgImage) {
        // Made transparent before it is activated, so no old colour flashes up.
        bgImage->color = Color{0, 0, 0, 0};
        bgImage->gameObject()->SetActive(true);
    }
    runtime.showRoutine = StartRoutine(ShowRoutine(std::move(onFadeComplete)));
}

Routine GameOverUI::ShowRoutine(std::function<void()> onFadeComplete) {
    Ref<Image> bg = bgImage;
    Ref<TextLabel> title = gameOverText;
    // Named first: a function built inside a co_await expression is freed twice by g++ 12.
    AnimRoutines::ChangeFunction darken = [bg](float p) {
        if (bg) bg->color = Color{0, 0, 0, Mathf::Clamp01(p)};
    };
    AnimRoutines::ChangeFunction redden = [title](float p) {
        // Red and alpha rise together: halfway through, the title is half red at half opacity.
        const float v = Mathf::Clamp01(p);
        if (title) title->color = Color{v, 0, 0, v};
    };
    co_await AnimRoutines::UIAnimRoutine(FADE_TIME, darken, nullptr);
    // Called once the fade has finished, so whatever it changes happens behind black.
    if (onFadeComplete) onFadeComplete();
    co_await WaitSeconds{TITLE_DELAY};
    co_await AnimRoutines::UIAnimRoutine(TITLE_FADE, redden, nullptr);
    co_await WaitSeconds{QUIT_DELAY};
    if (Engine::QuitEndsProgram()) SettingsUI::Exit();
    else BackToEntrance();
}

void GameOverUI::BackToEntrance() {
    if (Player* player = Player::instance.Get()) {
        player->ReleaseFPSControllerDisabled(*this);
        player->ReturnToEntrance();
    }
    if (gameOverText) gameOverText->color = Color{0, 0, 0, 0};
    if (bgImage) bgImage->gameObject()->SetActive(false);
    runtime.shown = false;
}

void GameOverUI::WirePlayerServices(Engine& eng) {
    PlayerServices::Of(eng).showGameOver = [](Player&, std::function<void(Component & screen)> faded) {
        GameOverUI* screen = instance.Get();
        if (!screen) return;
        // The fade outlasts this call, so the callback holds a Ref and checks it before passing
        // the screen on.
        Ref<GameOverUI> ref(screen);
        screen->Show([ref, faded] {
            if (ref && faded) faded(*ref);
        });
    };
}

}  // namespace game
