// LoadingScreen: the scene-change routine.
#include "game/settings/loading_screen.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "game/frame/cull_when_far_from_player_manager.h"
#include "game/frame/easing.h"
#include "game/frame/scenes.h"
#include "game/settings/settings_manager.h"

namespace game {

engine::GameObject* LoadingScreen::BuildTemplate() {
    engine::GameObject* go = engine::GameObject::Create("LoadingScreen");
    go->SetActive(false);
    auto* overlay = go->AddComponent<ScreenOverlay>(engine::Color(1, 1, 1, 0));
    overlay->SetEnabled(false);
    go->AddComponent<LoadingScreen>();
    return go;
}

void LoadingScreen::EnsureTemplateRegistered() {
    if (!engine::Resources::Has(LOADING_SCREEN_PATH)) engine::Resources::RegisterTemplate(LOADING_SCREEN_PATH, BuildTemplate);
}

void LoadingScreen::LoadScene(const std::string& sceneName) {
    if (!instance) {
        EnsureTemplateRegistered();
        engine::GameObject* tmpl = engine::Resources::LoadTemplate(LOADING_SCREEN_PATH);
        LoadingScreen* made = nullptr;
        if (tmpl) {
            engine::GameObject* clone = engine::Object::Instantiate(*tmpl);
            made = clone->GetComponent<LoadingScreen>();
            if (!made) {
                engine::Log::Error("The LoadingScreen template has no LoadingScreen component");
                engine::Object::Destroy(clone);
            } else {
                // The routine that fades the overlay out runs on this object after the new scene
                // may activate, so the object must outlive the old scene.
                engine::DontDestroyOnLoad(clone);
                clone->SetActive(true);
            }
        }
        // The scene still changes, only without a fade; instance stays unset, so the next call
        // tries again to make one.
        if (!made) {
            engine::Log::Error("No loading screen; changing scene without it: " + sceneName);
            engine::SceneManager::LoadScene(sceneName);
            return;
        }
        instance = made;
    }
    instance->FadeLoadScene(sceneName);
}

void LoadingScreen::Awake() {
    if (!mainImage) mainImage = GetComponent<ScreenOverlay>();
}

void LoadingScreen::FadeLoadScene(const std::string& sceneName) {
    if (loadRoutine.IsRunning()) {
        engine::Log::Error("Tried loading while load already in progress");
        return;
    }
    loadRoutine = StartRoutine(LoadRoutine(sceneName));
}

// Starts from the overlay's present colour and changes only the alpha. From 0 to 1 with FADE_TIME
// 0.5, an elapsed 0.25 s gives progress 0.5, which the sine curve maps to 0.5, so the alpha is
// 0.5.
engine::Routine LoadingScreen::Fade(float alpha) {
    ScreenOverlay* image = mainImage.Get();
    if (!image) co_return;
    engine::Color start = image->color();
    engine::Color end = start;
    end.a = alpha;
    float elapsed = 0.0f;
    float progress = 0.0f;
    for (;;) {
        elapsed += engine::Time::deltaTime();
        progress = elapsed / FADE_TIME;
        // Progress is clamped before easing: past 1 the sine curve turns back down and
        // the overlay would flicker for a frame before the end colour is set.
        float e = engine::Mathf::Clamp01(Easing::easeInOutSine(0.0f, 1.0f, engine::Mathf::Clamp01(progress)));
        // Fetched again on each pass, since the overlay may have been destroyed while the routine
        // was suspended.
        if (ScreenOverlay* img = mainImage.Get()) img->SetColor(start + (end - start) * e);
        co_await engine::NextFrame{};
        // Tested after the wait, so the last eased colour stands for a frame; the exact end colour
        // is set after the loop.
        if (progress > 1.0f) break;
    }
    if (ScreenOverlay* img = mainImage.Get()) img->SetColor(end);
}

// The name is taken by value because the coroutine can outlive the caller's string once it
// suspends.
engine::Routine LoadingScreen::LoadRoutine(std::string sceneName) {
    // Loading is started before the fade-in, but activation is held back until the overlay is
    // opaque, so the switch is not seen. Without an operation the fades still run.
    std::shared_ptr<engine::AsyncOperation> op = engine::SceneManager::LoadSceneAsync(sceneName);
    if (op) op->allowSceneActivation = false;

    if (ScreenOverlay* image = mainImage.Get()) {
        image->SetEnabled(true);
        engine::Color c = SettingsManager::DarkModeEnabled() ? engine::Color::Black() : engine::Color::White();
        // Keeps the alpha, so that the theme colour changes without a jump in opacity.
        c.a = image->color().a;
        image->SetColor(c);
    }
    co_await Fade(1.0f);

    if (CullWhenFarFromPlayerManager* culling = CullWhenFarFromPlayerManager::Instance())
        culling->SetDistanceMode(sceneName == ScenesExtensions::TOP_RATED_SCENE_NAME);
    co_await engine::NextFrame{};

    // From here the overlay stays opaque for a frame and middleWait (0.75 s), then fades out; with
    // two fades of 0.5 s a change takes about 1.75 s.
    if (op) op->allowSceneActivation = true;
    co_await engine::NextFrame{};

    co_await middleWait;

    co_await Fade(0.0f);
    if (ScreenOverlay* image = mainImage.Get()) image->SetEnabled(false);
    loadRoutine.Reset();
}

}  // namespace game
