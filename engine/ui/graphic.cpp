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

void Graphic::CrossFadeColor(Color target, float duration) {
    if (duration <= 0) {
        tint = fadeFrom = fadeTo = target;
        fadeDuration = 0;
        return;
    }
    fadeFrom = tint;
    fadeTo = target;
    fadeDuration = duration;
    fadeElapsed = 0;
}

void Graphic::TickFade(float dt) {
    if (fadeDuration <= 0) return;
    fadeElapsed += dt;
    float t = fadeElapsed / fadeDuration;
    if (t >= 1) {
        tint = fadeTo;
        fadeDuration = 0;
    } else {
        tint = Color::Lerp(fadeFrom, fadeTo, t);
    }
}

}  // namespace engine
