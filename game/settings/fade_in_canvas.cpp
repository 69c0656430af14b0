// FadeInCanvas: the opening fade of a scene.
#include "game/settings/fade_in_canvas.h"

#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "game/frame/anim_routines.h"
#include "game/frame/easing.h"
#include "game/settings/settings_manager.h"

namespace game {

void FadeInCanvas::Awake() {
    // An overlay assigned beforehand is kept; otherwise the one on this object is used.
    if (!mainImage) mainImage = GetComponent<ScreenOverlay>();
    if (ScreenOverlay* image = mainImage.Get())
        image->SetColor(SettingsManager::DarkModeEnabled() ? engine::Color::Black() : engine::Color::White());
}

void FadeInCanvas::Start() { (void)StartRoutine(FadeRoutine()); }

engine::Routine FadeInCanvas::FadeRoutine() {
    ScreenOverlay* image = mainImage.Get();
    engine::Color start = image ? image->color() : engine::Color::White();
    engine::Color end = start;
    // Only alpha differs between the two ends, so the overlay thins out without shifting its hue.
    end.a = 0.0f;
    co_await engine::WaitSeconds{FADE_DELAY};
    // A reference instead of the raw pointer above, so each animation step can check that the
    // overlay still exists.
    engine::Ref<ScreenOverlay> target = mainImage;
    engine::Ref<engine::GameObject> self(gameObject());
    // At an eased progress of 0.5 an overlay that began at alpha 1 is at 0.5. The last callback
    // destroys the whole object, so anything else placed on it goes too.
    AnimRoutines::CreateUIAnimRoutine(
        *this, FADE_DURATION,
        [target, start, end](float p) {
            if (ScreenOverlay* img = target.Get())
                img->SetColor(start + (end - start) * engine::Mathf::Clamp01(Easing::easeInOutSine(0.0f, 1.0f, p)));
        },
        [self] { engine::Object::Destroy(self); });
}

}  // namespace game
