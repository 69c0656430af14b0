// LoadingScreen: every scene change goes through it. It fades a full-screen overlay in,
// lets the new scene activate, waits, and fades out again; it survives the change it
// covers, and refuses a second change while one runs. It also tells distance culling
// which scene it is heading for. Made on first use from the resource "LoadingScreen"
// (an inactive template object with a ScreenOverlay and a LoadingScreen); if the game
// registered none, a plain one is registered. Main thread only.
// Depends on the engine, ScreenOverlay, Easing, the settings (dark mode) and culling.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "game/frame/screen_overlay.h"

namespace engine {
class GameObject;
}

namespace game {

class LoadingScreen : public engine::Clonable<LoadingScreen> {
public:
    static constexpr const char* LOADING_SCREEN_PATH = "LoadingScreen";
    static constexpr float FADE_TIME = 0.5f;
    static inline const engine::WaitSeconds middleWait{0.75f};

    // Changes to the named scene behind the loading screen.
    static void LoadScene(const std::string& sceneName);
    // Starts the change on this loading screen; logs and ignores a second one.
    void FadeLoadScene(const std::string& sceneName);
    bool IsLoading() const { return loadRoutine.IsRunning(); }

    // Registers the plain template under LOADING_SCREEN_PATH when nothing is registered.
    static void EnsureTemplateRegistered();
    // Builds a loading-screen object (inactive): overlay hidden, white, transparent.
    static engine::GameObject* BuildTemplate();

    void Awake() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainImage);
    }

    engine::Ref<ScreenOverlay> mainImage;
    static inline engine::Ref<LoadingScreen> instance;

private:
    engine::Routine LoadRoutine(std::string sceneName);
    // One fade of the overlay's alpha to `alpha` over FADE_TIME of game time.
    engine::Routine Fade(float alpha);
    engine::ResetOnCopy<engine::RoutineHandle> loadRoutine;  // a clone runs its own
};

}  // namespace game
