/*
 * Turns pointer positions and arrow steps into a value within the range, and shows it through the
 * anchors of the fill and handle. Every change passes through Set, which limits the value, updates
 * the visuals and only then notifies. LateUpdate places the visuals again, so edits to the range
 * or direction fields show without a call.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/core/game_object.h"

namespace engine {

void Slider::RemapRefs(const RefRemap& remap) {
    Selectable::RemapRefs(remap);
    remap(fillRect);
    remap(handleRect);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return Mathf::InverseLerp(minValue, maxValue, current);
}

// The bounds may be given in either order, and NaN becomes the lower one. The comparison comes
// after clamping and rounding, so with whole numbers a drag from 3 to 3.4 raises no event.
void Slider::Set(float v, bool notify) {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    bool changed = v != current;
    current = v;
    UpdateVisuals();
    if (notify && changed) onValueChanged.Invoke(current);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    Set(current, false);
}

void Slider::LateUpdate() {
    Selectable::LateUpdate();
    UpdateVisuals();
}

// At n = 0.25 a left-to-right fill spans anchors 0 to 0.25 and a reversed one 0.75 to 1; the
// handle's two anchors meet at 0.25 or 0.75.
void Slider::UpdateVisuals() {
    float n = normalizedValue();
    int axis = horizontal() ? 0 : 1;
    if (RectTransform* f = fillRect.Get()) {
        Vector2 amin{0, 0}, amax{1, 1};
        if (reversed()) (axis == 0 ? amin.x : amin.y) = 1 - n;
        else (axis == 0 ? amax.x : amax.y) = n;
        f->anchorMin = amin;
        f->anchorMax = amax;
        f->ApplyLayout();
    }
    if (RectTransform* h = handleRect.Get()) {
        float at = reversed() ? 1 - n : n;
        Vector2 amin{0, 0}, amax{1, 1};
        (axis == 0 ? amin.x : amin.y) = at;
        (axis == 0 ? amax.x : amax.y) = at;
        h->anchorMin = amin;
        h->anchorMax = amax;
        h->ApplyLayout();
    }
}

void Slider::UpdateDrag(PointerEventData& e) {
    // The track is the handle's parent (it spans the travel), else the fill's, else the slider.
    RectTransform* track = nullptr;
    if (RectTransform* h = handleRect.Get()) track = h->parentRect();
    if (!track)
        if (RectTransform* f = fillRect.Get()) track = f->parentRect();
    if (!track) track = gameObject()->GetComponent<RectTransform>();
    if (!track) return;
    Vector2 local;
    if (!e.ScreenToLocal(*track, local)) return;
    Rect r = track->rect();
    // With r.x = -100 and width 200, local.x = -50 gives 50 / 200 = 0.25. A track without size
    // gives 0.
    float n = horizontal() ? (r.width > 0 ? (local.x - r.x) / r.width : 0) : (r.height > 0 ? (local.y - r.y) / r.height : 0);
    n = Mathf::Clamp01(n);
    if (reversed()) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) UpdateDrag(e);
}

// Arrows along the slider's axis change the value, by 5 on a range of 0 to 50; arrows across it
// navigate.
void Slider::OnMove(MoveDirection dir) {
    if (!IsInteractable()) return Selectable::OnMove(dir);
    float step = wholeNumbers ? 1 : (maxValue - minValue) * 0.1f;
    bool h = horizontal();
    float sign = reversed() ? -1.0f : 1.0f;
    if (h && dir == MoveDirection::Left) SetValue(current - step * sign);
    else if (h && dir == MoveDirection::Right) SetValue(current + step * sign);
    else if (!h && dir == MoveDirection::Down) SetValue(current - step * sign);
    else if (!h && dir == MoveDirection::Up) SetValue(current + step * sign);
    else Selectable::OnMove(dir);
}

}  // namespace engine
