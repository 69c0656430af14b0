// GameOverUI: the game-over screen, a full-screen overlay. Shown once: the screen fades
// to black, the player loses control (through the caller's callback), a second later
// the title fades in red, and a few seconds after that the program ends. Where ending
// the program would leave the last frame standing (a phone, a browser page), the player
// is put back at the entrance instead and the screen clears, ready to show again.
// Main thread only. Depends on the player, the settings screen's exit, the routines and
// the engine's UI image and text label.
#pragma once

#include <functional>

#include "engine/core/engine.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"

namespace game {

class GameOverUI : public engine::Clonable<GameOverUI> {
public:
    inline static engine::Ref<GameOverUI> instance;
    engine::Ref<engine::Image> bgImage;
    engine::Ref<engine::TextLabel> gameOverText;

    static constexpr float FADE_TIME = 1.5f;
    static constexpr float TITLE_DELAY = 1;  // game seconds between black and the title
    static constexpr float TITLE_FADE = 1.5f;
    static constexpr float QUIT_DELAY = 3.5f;  // game seconds the title stands

    void Awake() override;
    void OnDestroy() override;
    void Show(std::function<void()> onFadeComplete);
    bool IsShowing() const { return runtime.shown; }
    // Connects the player's game over to the screen of the current scene.
    static void WirePlayerServices(engine::Engine& eng);

    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine ShowRoutine(std::function<void()> onFadeComplete);
    // Where the program cannot end: back at the entrance, the screen cleared.
    void BackToEntrance();
    struct Runtime {
        engine::RoutineHandle showRoutine;
        bool shown = false;  // set from the first Show until the screen clears
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
