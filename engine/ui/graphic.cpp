/*
 * Finds a graphic's rectangle and canvas, gives the default hit test and runs tint fades.
 * CrossFadeColor starts a fade and TickFade advances it; together with the destructor they keep
 * the shared `fadesInFlight` equal to the number of graphics whose fade duration is above zero,
 * which AnyFadeInFlight relies on.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    return gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
}

Canvas* Graphic::canvas() const { return gameObject() ? gameObject()->GetComponentInParent<Canvas>(true) : nullptr; }

bool Graphic::IsRaycastLocationValid(Vector2 local) const {
    RectTransform* rt = rectTransform();
    return rt && rt->ContainsLocal(local);
}

Graphic::~Graphic() {
    if (fade.duration > 0) --fadesInFlight;
}

void Graphic::CrossFadeColor(Color target, float duration) {
    // A fade being replaced gives up its count first. The new one starts from the tint as it
    // stands, so the colour does not jump.
    if (fade.duration > 0) --fadesInFlight;
    if (duration <= 0) {
        tint = fade.from = fade.to = target;
        fade.duration = 0;
        return;
    }
    ++fadesInFlight;
    fade.from = tint;
    fade.to = target;
    fade.duration = duration;
    fade.elapsed = 0;
}

void Graphic::TickFade(float dt) {
    if (fade.duration <= 0) return;
    fade.elapsed += dt;
    float t = fade.elapsed / fade.duration;
    if (t >= 1) {
        tint = fade.to;
        fade.duration = 0;
        --fadesInFlight;
    } else {
        tint = Color::Lerp(fade.from, fade.to, t);
    }
}

}  // namespace engine
